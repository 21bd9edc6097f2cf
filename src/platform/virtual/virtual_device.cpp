// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/virtual_device.h"

#include <algorithm>

#include "platform/common/fd_handle.h"
#include "platform/common/posix_io.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

// Exposes the byte window [firstByte, firstByte + byteLength) of the image file. Callers give
// offsets relative to the window, while the faults are in the image's absolute sectors, so
// firstByte is added before every fault check.
class VirtualDevice final : public FdHandle {
  public:
    VirtualDevice(UniqueFd fd, bool readable, bool writable, VirtualDeviceShape shape)
        : FdHandle(std::move(fd), readable, writable), shape_(std::move(shape)) {}
    ~VirtualDevice() override { close(); }

    std::optional<uint64_t> size() override {
        if (!isOpen()) return std::nullopt;
        return shape_.capacityBytes;
    }
    // Locking succeeds only while the device is open and its shape allows it.
    bool lock() override { return isOpen() && shape_.lockOk; }
    std::optional<DiskGeometry> geometry() override {
        if (!isOpen()) return std::nullopt;
        return shape_.geometry;
    }
    std::optional<VolumeBitmap> volumeBitmap() override {
        // A bitmap is only produced for volumes that were opened for reading, since it is read
        // through readAt.
        if (!isOpen() || !shape_.isVolume || !readable()) return std::nullopt;
        return readVolumeBitmap(
            [this](uint64_t offset, std::span<uint8_t> buf) { return readAt(offset, buf); },
            shape_.byteLength);
    }
    bool truncate(uint64_t) override { return false; }
    HandleKind kind() const override { return HandleKind::BlockDevice; }

  protected:
    std::size_t readAt(uint64_t at, std::span<uint8_t> buf) override {
        // The request is first cut at the end of the window. With byteLength 1000, a read at 900
        // into 512 bytes asks for 100.
        uint64_t count = std::min<uint64_t>(buf.size(), remaining(at));
        const ImageFaults& faults = *shape_.faults;
        // It is then cut before the first unreadable byte. With a remap, that limit comes from the
        // remap instead of the plain ranges. The caller sees a short read.
        count = faults.remap
                    ? faults.remap->readableBytes(faults.unreadable, shape_.firstByte + at, count)
                    : faults.unreadable.bytesBeforeHit(shape_.firstByte + at, count);
        return preadAll(fd(), buf.first(static_cast<std::size_t>(count)), shape_.firstByte + at);
    }
    std::size_t writeAt(uint64_t at, std::span<const uint8_t> buf) override {
        uint64_t count = std::min<uint64_t>(buf.size(), remaining(at));
        const ImageFaults& faults = *shape_.faults;
        // Writes stop before the first unwritable sector, so the caller gets a short count.
        count = faults.unwritable.bytesBeforeHit(shape_.firstByte + at, count);
        const std::size_t written =
            pwriteAll(fd(), buf.first(static_cast<std::size_t>(count)), shape_.firstByte + at);
        // The remap is told only the bytes that were actually written, together with the
        // unreadable ranges.
        if (faults.remap) faults.remap->written(faults.unreadable, shape_.firstByte + at, written);
        return written;
    }

  private:
    uint64_t remaining(uint64_t at) const {
        // Zero at or past the end of the window, which makes reads and writes there transfer
        // nothing.
        return at >= shape_.byteLength ? 0 : shape_.byteLength - at;
    }

    VirtualDeviceShape shape_;
};

}  // namespace

HandlePtr makeVirtualDevice(UniqueFd fd, bool readable, bool writable, VirtualDeviceShape shape) {
    return std::make_unique<VirtualDevice>(std::move(fd), readable, writable, std::move(shape));
}

}  // namespace sectorama
