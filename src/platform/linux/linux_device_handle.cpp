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

namespace {

constexpr uint64_t kDirectAlignment = 4096;  // the page, and the largest logical sector

bool alignedForDirect(const void* data, std::size_t bytes, uint64_t position) {
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    return address % kDirectAlignment == 0 && bytes % kDirectAlignment == 0 &&
           position % kDirectAlignment == 0;
}

}  // namespace

// Reads from a device go around the page cache where they can: the device is asked for exactly
// what the run wants (no read-ahead into a damaged area, no second copy of the disk in memory),
// and a sector it cannot read fails the read that asked for it. A device that refuses direct
// transfers is read through the cache.
std::size_t LinuxDeviceHandle::read(std::span<uint8_t> buf) {
    if (!canTransfer()) return 0;
    std::size_t count = 0;
    bool direct = readsDirectly(buf);
    if (direct) {
        errno = 0;
        count = preadAll(directReadFd_.get(), buf, position_);
        if (count == 0 && errno == EINVAL) {
            directReadFd_.reset();
            direct = false;
        }
    }
    if (!direct) count = preadAll(setup_.fd.get(), buf, position_);
    position_ += count;
    return count;
}

bool LinuxDeviceHandle::readsDirectly(std::span<uint8_t> buf) {
    if (!directReadTried_) {
        directReadTried_ = true;
        const std::string self = "/proc/self/fd/" + std::to_string(setup_.fd.get());
        directReadFd_.reset(::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
    }
    return directReadFd_.valid() && alignedForDirect(buf.data(), buf.size(), position_);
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
    if (!direct) {
        count = pwriteAll(setup_.fd.get(), buf, position_);
        if (count != 0) startWriteback(setup_.fd.get());
    }
    position_ += count;
    return count;
}

bool LinuxDeviceHandle::writesDirectly(std::span<const uint8_t> buf) {
    if (!directTried_) {
        directTried_ = true;
        const int flags = ::fcntl(setup_.fd.get(), F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
            const std::string self = "/proc/self/fd/" + std::to_string(setup_.fd.get());
            directFd_.reset(::open(self.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC));
        }
    }
    return directFd_.valid() && alignedForDirect(buf.data(), buf.size(), position_);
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
    directReadFd_.reset();
    lockFd_.reset();
    setup_.fd.reset();
    open_ = false;
}

}  // namespace sectorama
