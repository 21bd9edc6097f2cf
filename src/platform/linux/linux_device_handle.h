// An open file, disk or partition: positioned transfers, sizes and geometry, the O_EXCL lock.
#pragma once

#include <string>

#include "platform/device_handle.h"
#include "platform/linux/fd_io.h"

namespace sectorama {

class LinuxDeviceHandle final : public DeviceHandle {
  public:
    enum class Kind {
        File,   // anything that is not a block device
        Block,  // a disk or partition node
        Query,  // a disk or partition opened without data access: no descriptor, sysfs answers
    };
    struct Setup {
        Kind kind = Kind::File;
        UniqueFd fd;                    // none for Query
        bool dataAccess = true;         // false: reads and writes move nothing
        std::string node;               // Block: what lock() reopens exclusively
        uint64_t sizeBytes = 0;         // Query: the size sysfs gives
        uint32_t bytesPerSector = 512;  // Query: the disk's logical block size
        bool removable = false;         // Block, Query: the disk's removable flag
    };

    explicit LinuxDeviceHandle(Setup setup);
    ~LinuxDeviceHandle() override { close(); }

    std::size_t read(std::span<uint8_t> buf) override;
    std::size_t write(std::span<const uint8_t> buf) override;
    bool seek(uint64_t byteOffset) override;
    bool flush() override;
    std::optional<uint64_t> size() override;
    // Block: one O_EXCL open of the same node, held until close (refused while mounted or held
    // exclusively elsewhere). File: flock(LOCK_EX|LOCK_NB). Query handles cannot lock.
    bool lock() override;
    std::optional<DiskGeometry> geometry() override;
    std::optional<VolumeBitmap> volumeBitmap() override;
    bool truncate(uint64_t byteLength) override;
    void close() override;
    bool isOpen() const override { return open_; }

  private:
    bool canTransfer() const { return open_ && setup_.dataAccess && setup_.fd.valid(); }

    Setup setup_;
    UniqueFd lockFd_;
    uint64_t position_ = 0;
    bool open_ = true;
};

}  // namespace sectorama
