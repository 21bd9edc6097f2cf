// SPDX-License-Identifier: GPL-3.0-or-later
// An open disk or partition: positioned transfers, size and geometry, the O_EXCL lock.
#pragma once

#include <string>

#include "platform/common/unique_fd.h"
#include "platform/device_handle.h"

namespace sectorama {

class LinuxDeviceHandle final : public DeviceHandle {
  public:
    enum class Kind {
        Block,  // the node opened with data access
        Query,  // opened without data access: no descriptor, sysfs answers
    };
    struct Setup {
        Kind kind = Kind::Block;
        UniqueFd fd;                    // none for Query
        std::string node;               // what lock() reopens exclusively
        uint64_t sizeBytes = 0;         // Query: the size sysfs gives
        uint32_t bytesPerSector = 512;  // Query: the disk's logical block size
        bool removable = false;         // the disk's removable flag
    };

    explicit LinuxDeviceHandle(Setup setup);
    ~LinuxDeviceHandle() override { close(); }

    // Query handles move no data: reads and writes return 0.
    std::size_t read(std::span<uint8_t> buf) override;
    std::size_t write(std::span<const uint8_t> buf) override;
    bool seek(uint64_t byteOffset) override;
    bool seekOnlySetsPosition() const override { return true; }
    bool flush() override;
    // BLKSSZGET, asked once; 512 where the device does not say.
    uint32_t logicalSectorBytes() override;
    std::optional<uint64_t> size() override;
    // One O_EXCL open of the same node, held until close: refused while the device is mounted or
    // held exclusively elsewhere, and when the node names another device than the one opened
    // (swapped under its name). Query handles cannot lock.
    bool lock() override;
    std::optional<DiskGeometry> geometry() override;
    std::optional<VolumeBitmap> volumeBitmap() override;
    bool truncate(uint64_t) override { return false; }
    void close() override;
    bool isOpen() const override { return open_; }
    HandleKind kind() const override { return HandleKind::BlockDevice; }

  private:
    bool canTransfer() const { return open_ && setup_.fd.valid(); }

    // The device again through a second descriptor with O_DIRECT, one for reads and one for
    // writes, made at the first transfer; none when it cannot be made or the device refused a
    // direct transfer.
    struct DirectPath {
        UniqueFd fd;
        bool tried = false;
    };

    Setup setup_;
    UniqueFd lockFd_;
    DirectPath directReads_;
    DirectPath directWrites_;
    uint64_t position_ = 0;
    uint32_t sectorBytes_ = 0;  // 0 until asked
    bool open_ = true;
};

}  // namespace sectorama
