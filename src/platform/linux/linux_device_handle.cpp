// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/linux_device_handle.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Direct transfers need length and position aligned to the logical sector, and a buffer aligned
// to the sector up to a page; a fixed 4096 would send every 512-byte read on a 512-byte-sector
// disk through the cache, where a failed page takes its readable neighbours with it.
bool alignedForDirect(const void* data, std::size_t bytes, uint64_t position, uint32_t sector) {
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t memory = std::min<std::uintptr_t>(sector, 4096);
    return bytes > 0 && address % memory == 0 && bytes % sector == 0 && position % sector == 0;
}

// One transfer (`io` on a descriptor): straight to the device where the direct descriptor exists
// and buffer, length and position are aligned to the logical sector, through the cache otherwise. A
// device that refuses direct transfers (EINVAL before anything moved) is used through the cache
// from then on. The direct descriptor is the checked one reopened, made at the first transfer;
// for writes only when the handle was opened for writing.
template <typename Io>
std::size_t directOrBuffered(UniqueFd& direct, bool& tried, int buffered, int access,
                             uint32_t sector, const void* data, std::size_t bytes,
                             uint64_t position, Io io) {
    if (!tried) {
        tried = true;
        const int flags = ::fcntl(buffered, F_GETFL);
        if (flags >= 0 && (access == O_RDONLY || (flags & O_ACCMODE) != O_RDONLY)) {
            const std::string self = "/proc/self/fd/" + std::to_string(buffered);
            direct.reset(::open(self.c_str(), access | O_DIRECT | O_CLOEXEC));
        }
    }
    if (direct.valid() && alignedForDirect(data, bytes, position, sector)) {
        errno = 0;
        const std::size_t count = io(direct.get());
        if (count != 0 || errno != EINVAL) return count;
        direct.reset();
    }
    return io(buffered);
}

}  // namespace

// Reads from a device go around the page cache where they can: the device is asked for exactly
// what the run wants (no read-ahead into a damaged area, no second copy of the disk in memory),
// and a sector it cannot read fails the read that asked for it.
std::size_t LinuxDeviceHandle::read(std::span<uint8_t> buf) {
    if (!canTransfer()) return 0;
    const std::size_t count = directOrBuffered(
        directReads_.fd, directReads_.tried, setup_.fd.get(), O_RDONLY, logicalSectorBytes(),
        buf.data(), buf.size(), position_, [&](int fd) { return preadAll(fd, buf, position_); });
    position_ += count;
    return count;
}

// Writes to a device go around the page cache where they can, so that a block the device cannot
// store fails at its own write, not at a flush long after; buffered writes start their writeback
// at once, and the periodic flush keeps them honest.
std::size_t LinuxDeviceHandle::write(std::span<const uint8_t> buf) {
    if (!canTransfer()) return 0;
    const int buffered = setup_.fd.get();
    const std::size_t count =
        directOrBuffered(directWrites_.fd, directWrites_.tried, buffered, O_WRONLY,
                         logicalSectorBytes(), buf.data(), buf.size(), position_, [&](int fd) {
                             const std::size_t written = pwriteAll(fd, buf, position_);
                             if (fd == buffered && written != 0) startWriteback(fd);
                             return written;
                         });
    position_ += count;
    return count;
}

bool LinuxDeviceHandle::seek(uint64_t byteOffset) {
    if (!open_) return false;
    position_ = byteOffset;
    return true;
}

bool LinuxDeviceHandle::flush() {
    return canTransfer() && flushFd(setup_.fd.get());
}

uint32_t LinuxDeviceHandle::logicalSectorBytes() {
    if (sectorBytes_ != 0) return sectorBytes_;
    int bytes = 0;
    const bool told = canTransfer() && ::ioctl(setup_.fd.get(), BLKSSZGET, &bytes) == 0 &&
                      bytes >= 512 && (bytes & (bytes - 1)) == 0;
    sectorBytes_ = told ? static_cast<uint32_t>(bytes) : 512;
    return sectorBytes_;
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
    // O_EXCL on a block device claims it the way a mount does; plain opens still pass. The node
    // is found by name again: what it names now must be the device the data open holds, or
    // another device would be claimed while this one is written.
    UniqueFd claim(::open(setup_.node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NOCTTY));
    struct stat held {};
    struct stat now {};
    if (!claim.valid() || ::fstat(setup_.fd.get(), &held) != 0 || ::fstat(claim.get(), &now) != 0 ||
        !S_ISBLK(now.st_mode) || !S_ISBLK(held.st_mode) || now.st_rdev != held.st_rdev)
        return false;
    lockFd_ = std::move(claim);
    return true;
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
    const std::optional<uint64_t> bytes = size();
    if (!bytes) return std::nullopt;
    return readVolumeBitmap(volumeReaderOver(setup_.fd.get()), *bytes);
}

void LinuxDeviceHandle::close() {
    directReads_.fd.reset();
    directWrites_.fd.reset();
    lockFd_.reset();
    setup_.fd.reset();
    open_ = false;
}

}  // namespace sectorama
