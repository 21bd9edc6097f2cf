#include "platform/linux/linux_device_handle.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/block_devices.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

LinuxDeviceHandle::LinuxDeviceHandle(Setup setup) : setup_(std::move(setup)) {}

std::size_t LinuxDeviceHandle::read(std::span<uint8_t> buf) {
    if (!canTransfer()) return 0;
    const std::size_t count = preadAll(setup_.fd.get(), position_, buf);
    position_ += count;
    return count;
}

std::size_t LinuxDeviceHandle::write(std::span<const uint8_t> buf) {
    if (!canTransfer()) return 0;
    const std::size_t count = pwriteAll(setup_.fd.get(), position_, buf);
    position_ += count;
    return count;
}

bool LinuxDeviceHandle::seek(uint64_t byteOffset) {
    if (!open_) return false;
    position_ = byteOffset;
    return true;
}

bool LinuxDeviceHandle::flush() {
    if (!canTransfer()) return false;
    int rc;
    do rc = ::fsync(setup_.fd.get());
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

std::optional<uint64_t> LinuxDeviceHandle::size() {
    if (!open_) return std::nullopt;
    switch (setup_.kind) {
        case Kind::Query:
            return setup_.sizeBytes;
        case Kind::Block: {
            uint64_t bytes = 0;
            if (::ioctl(setup_.fd.get(), BLKGETSIZE64, &bytes) != 0) return std::nullopt;
            return bytes;
        }
        case Kind::File: {
            struct stat st {};
            if (::fstat(setup_.fd.get(), &st) != 0) return std::nullopt;
            return static_cast<uint64_t>(st.st_size);
        }
    }
    return std::nullopt;
}

bool LinuxDeviceHandle::lock() {
    if (!canTransfer()) return false;
    if (setup_.kind == Kind::File) return ::flock(setup_.fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (lockFd_.valid()) return true;
    // O_EXCL on a block device claims it the way a mount does; plain opens still pass.
    lockFd_.reset(::open(setup_.node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    return lockFd_.valid();
}

std::optional<DiskGeometry> LinuxDeviceHandle::geometry() {
    if (!open_) return std::nullopt;
    if (setup_.kind == Kind::Query)
        return synthesiseGeometry(setup_.sizeBytes, setup_.bytesPerSector, setup_.removable);
    if (setup_.kind != Kind::Block) return std::nullopt;
    uint64_t bytes = 0;
    int sectorBytes = 0;
    if (::ioctl(setup_.fd.get(), BLKGETSIZE64, &bytes) != 0 ||
        ::ioctl(setup_.fd.get(), BLKSSZGET, &sectorBytes) != 0 || sectorBytes <= 0)
        return std::nullopt;
    return synthesiseGeometry(bytes, static_cast<uint32_t>(sectorBytes), setup_.removable);
}

std::optional<VolumeBitmap> LinuxDeviceHandle::volumeBitmap() {
    if (!canTransfer() || setup_.kind != Kind::Block) return std::nullopt;
    return readVolumeBitmap(volumeReaderOver(setup_.fd.get()));
}

bool LinuxDeviceHandle::truncate(uint64_t byteLength) {
    if (!canTransfer() || setup_.kind != Kind::File) return false;
    return ::ftruncate(setup_.fd.get(), static_cast<off_t>(byteLength)) == 0;
}

void LinuxDeviceHandle::close() {
    lockFd_.reset();
    setup_.fd.reset();
    open_ = false;
}

}  // namespace sectorama
