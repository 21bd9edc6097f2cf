// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/fd_handle.h"

#include <fcntl.h>

#include "platform/common/posix_io.h"

namespace sectorama {

std::size_t FdHandle::read(std::span<uint8_t> buf) {
    if (!fd_.valid() || !readable_) return 0;
    const std::size_t n = readAt(position_, buf);
    position_ += n;
    return n;
}

std::size_t FdHandle::write(std::span<const uint8_t> buf) {
    if (!fd_.valid() || !writable_) return 0;
    const std::size_t n = writeAt(position_, buf);
    if (n != 0) {
        startWriteback(fd_.get());
        wroteSinceFlush_ = true;
    }
    position_ += n;
    return n;
}

bool FdHandle::seek(uint64_t byteOffset) {
    position_ = byteOffset;
    return fd_.valid();
}

bool FdHandle::flush() {
    if (!fd_.valid() || !flushFd(fd_.get())) return false;
    // What this handle wrote is on the device now and leaves the page cache: an image of a whole
    // disk would otherwise push everything else out of memory, and the next writes reuse the
    // pages it frees. A handle that only read keeps its cache (a read-only run flushes its
    // source).
    if (wroteSinceFlush_) ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_DONTNEED);
    wroteSinceFlush_ = false;
    return true;
}

std::size_t FdHandle::readAt(uint64_t offset, std::span<uint8_t> buf) {
    return preadAll(fd_.get(), buf, offset);
}

std::size_t FdHandle::writeAt(uint64_t offset, std::span<const uint8_t> buf) {
    return pwriteAll(fd_.get(), buf, offset);
}

}  // namespace sectorama
