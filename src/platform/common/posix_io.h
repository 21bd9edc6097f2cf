// SPDX-License-Identifier: GPL-3.0-or-later
// Whole transfers on a file descriptor: loops over partial transfers and EINTR, stops at the
// first error or end of file, and returns the count that was transferred.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace sectorama {

std::size_t preadAll(int fd, std::span<uint8_t> buf, uint64_t offset);
std::size_t pwriteAll(int fd, std::span<const uint8_t> buf, uint64_t offset);

// Whether fsync failing with `error` (an errno value) means written data may not be stored. Only
// EINVAL does not: the descriptor is a special file that keeps no data to hand over (a pipe, a
// socket, /dev/full), which has nothing to lose.
bool fsyncErrorLosesWrites(int error);

// Hands the data written through fd to its device (fsync). False when the device reports that
// written data could not be stored (fsyncErrorLosesWrites).
bool flushFd(int fd);

// Starts handing fd's written data to its device without waiting for it, so that a long run of
// writes keeps the device busy and the next flush finds little left to do. Errors wait for that
// flush, which reports them.
void startWriteback(int fd);

}  // namespace sectorama
