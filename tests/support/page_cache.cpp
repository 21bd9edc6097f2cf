// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/page_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/common/unique_fd.h"

namespace sectorama::test {

std::size_t cachedPages(const std::string& path, uint64_t offset, uint64_t bytes) {
    // Returns early because mmap rejects a length of zero.
    if (bytes == 0) return 0;
    const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // The offset must be page-aligned or mmap fails. A failed open leaves a bad descriptor, so
    // that case fails here too.
    void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd.get(), static_cast<off_t>(offset));
    if (map == MAP_FAILED) {
        ADD_FAILURE() << "mmap of " << path << ": " << errno;
        return 0;
    }
    // One entry per page, rounded up: 5000 bytes with 4096-byte pages need 2 entries.
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    EXPECT_EQ(::mincore(map, bytes, resident.data()), 0);
    ::munmap(map, bytes);
    // Only the low bit of each mincore entry means the page is resident.
    return static_cast<std::size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

std::size_t cachedPages(const std::string& path) {
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    // A file whose size cannot be read counts as holding no cached pages.
    return ec ? 0 : cachedPages(path, 0, static_cast<uint64_t>(bytes));
}

}  // namespace sectorama::test
