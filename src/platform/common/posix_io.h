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

}  // namespace sectorama
