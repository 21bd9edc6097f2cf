#include "platform/linux/linux_device_handle.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/common/posix_io.h"
#include "platform/linux/block_devices.h"
#include "platform/linux/fd_io.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

LinuxDeviceHandle::LinuxDeviceHandle(Setup setup) : setup_(std::move(setup)) {}

std::size_t LinuxDeviceHandle::read(std::span<uint8_t> buf) {
    if (!canTransfer()) return 0;
    const std::size_t count = preadAll(setup_.fd.get(), buf, position_);
    position_ += count;
    return count;
}

// Writes to a device go around the page cache where they can, so that a block the device cannot
// store fails at its own write, not at a flush long after; a device that refuses direct transfers
// (EINVAL before anything moved) gets buffered writes, which the periodic flush keeps honest.
std::size_t LinuxDeviceHandle::write(std::span<const uint8_t> buf) {
    if (!canTransfer()) return 0;
    std::size_t count = 0;
    bool direct = writesDirectly(buf);
    if (direct) {
        errno = 0;
        count = pwriteAll(directFd_.get(), buf, position_);
        if (count == 0 && errno == EINVAL) {
            directFd_.reset();
            direct = false;
        }
    }
    if (!direct) count = pwriteAll(setup_.fd.get(), buf, position_);
    position_ += count;
    return count;
}

bool LinuxDeviceHandle::writesDirectly(std::span<const uint8_t> buf) {
    constexpr uint64_t kDirectAlignment = 4096;  // the page, and the largest logical sector
    if (!directTried_) {
        directTried_ = true;
        const int flags = ::fcntl(setup_.fd.get(), F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
            const std::string self = "/proc/self/fd/" + std::to_string(setup_.fd.get());
            directFd_.reset(::open(self.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC));
        }
    }
    const auto address = reinterpret_cast<std::uintptr_t>(buf.data());
    return directFd_.valid() && address % kDirectAlignment == 0 &&
           buf.size() % kDirectAlignment == 0 && position_ % kDirectAlignment == 0;
}

bool LinuxDeviceHandle::seek(uint64_t byteOffset) {
    if (!open_) return false;
    position_ = byteOffset;
    return true;
}

bool LinuxDeviceHandle::flush() {
    return canTransfer() && flushFd(setup_.fd.get());
}

std::optional<uint64_t> LinuxDeviceHandle::size() {
    if (!open_) return std::nullopt;
    if (setup_.kind == Kind::Query) return setup_.sizeBytes;
    uint64_t bytes = 0;
    if (::ioctl(setup_.fd.get(), BLKGETSIZE64, &bytes) != 0) return std::nullopt;
    return bytes;
}

bool LinuxDeviceHandle::lock() {
    if (!canTransfer()) return false;
    if (lockFd_.valid()) return true;
    // O_EXCL on a block device claims it the way a mount does; plain opens still pass.
    lockFd_.reset(::open(setup_.node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    return lockFd_.valid();
}

std::optional<DiskGeometry> LinuxDeviceHandle::geometry() {
    if (!open_) return std::nullopt;
    if (setup_.kind == Kind::Query)
        return synthesiseGeometry(setup_.sizeBytes, setup_.bytesPerSector, setup_.removable);
    uint64_t bytes = 0;
    int sectorBytes = 0;
    if (::ioctl(setup_.fd.get(), BLKGETSIZE64, &bytes) != 0 ||
        ::ioctl(setup_.fd.get(), BLKSSZGET, &sectorBytes) != 0 || sectorBytes <= 0)
        return std::nullopt;
    return synthesiseGeometry(bytes, static_cast<uint32_t>(sectorBytes), setup_.removable);
}

std::optional<VolumeBitmap> LinuxDeviceHandle::volumeBitmap() {
    if (!canTransfer()) return std::nullopt;
    return readVolumeBitmap(volumeReaderOver(setup_.fd.get()));
}

void LinuxDeviceHandle::close() {
    directFd_.reset();
    lockFd_.reset();
    setup_.fd.reset();
    open_ = false;
}

}  // namespace sectorama
