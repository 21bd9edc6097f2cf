#include "platform/virtual/virtual_device.h"

#include <unistd.h>

#include <algorithm>

#include "platform/common/posix_io.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

class VirtualDevice final : public DeviceHandle {
  public:
    VirtualDevice(int fd, bool readable, bool writable, VirtualDeviceShape shape)
        : fd_(fd), readable_(readable), writable_(writable), shape_(std::move(shape)) {}
    ~VirtualDevice() override { close(); }

    std::size_t read(std::span<uint8_t> buf) override {
        if (fd_ < 0 || !readable_) return 0;
        const std::size_t n = readAt(position_, buf);
        position_ += n;
        return n;
    }

    std::size_t write(std::span<const uint8_t> buf) override {
        if (fd_ < 0 || !writable_) return 0;
        uint64_t count = std::min<uint64_t>(buf.size(), remaining(position_));
        count = shape_.faults->unwritable.bytesBeforeHit(shape_.firstByte + position_, count);
        const std::size_t n = pwriteAll(fd_, buf.first(static_cast<std::size_t>(count)),
                                        shape_.firstByte + position_);
        position_ += n;
        return n;
    }

    bool seek(uint64_t byteOffset) override {
        position_ = byteOffset;
        return fd_ >= 0;
    }
    bool flush() override { return fd_ >= 0 && flushFd(fd_); }
    std::optional<uint64_t> size() override {
        if (fd_ < 0) return std::nullopt;
        return shape_.capacityBytes;
    }
    bool lock() override { return fd_ >= 0 && shape_.lockOk; }
    std::optional<DiskGeometry> geometry() override {
        if (fd_ < 0) return std::nullopt;
        return shape_.geometry;
    }
    std::optional<VolumeBitmap> volumeBitmap() override {
        if (fd_ < 0 || !shape_.isVolume || !readable_) return std::nullopt;
        return readVolumeBitmap(
            [this](uint64_t offset, std::span<uint8_t> buf) { return readAt(offset, buf); });
    }
    bool truncate(uint64_t) override { return false; }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool isOpen() const override { return fd_ >= 0; }
    HandleKind kind() const override { return HandleKind::BlockDevice; }

  private:
    uint64_t remaining(uint64_t at) const {
        return at >= shape_.byteLength ? 0 : shape_.byteLength - at;
    }

    std::size_t readAt(uint64_t at, std::span<uint8_t> buf) const {
        uint64_t count = std::min<uint64_t>(buf.size(), remaining(at));
        count = shape_.faults->unreadable.bytesBeforeHit(shape_.firstByte + at, count);
        return preadAll(fd_, buf.first(static_cast<std::size_t>(count)), shape_.firstByte + at);
    }

    int fd_;
    bool readable_;
    bool writable_;
    VirtualDeviceShape shape_;
    uint64_t position_ = 0;
};

}  // namespace

HandlePtr makeVirtualDevice(int fd, bool readable, bool writable, VirtualDeviceShape shape) {
    return std::make_unique<VirtualDevice>(fd, readable, writable, std::move(shape));
}

}  // namespace sectorama
