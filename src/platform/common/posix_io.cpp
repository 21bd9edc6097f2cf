// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/posix_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sectorama {

std::size_t preadAll(int fd, std::span<uint8_t> buf, uint64_t offset) {
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n =
            ::pread(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t pwriteAll(int fd, std::span<const uint8_t> buf, uint64_t offset) {
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n =
            ::pwrite(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool fsyncErrorLosesWrites(int error) {
    // EROFS is no "nothing to sync": ext4 gives it for every fsync once it has aborted its
    // journal after an I/O error, and the writes it held are gone.
    return error != EINVAL;
}

bool flushFd(int fd) {
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || !fsyncErrorLosesWrites(errno);
}

void startWriteback(int fd) {
    // The whole file: only its dirty pages are visited, which are the latest writes.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace sectorama
