// SPDX-License-Identifier: GPL-3.0-or-later
// What the page cache holds of a file or a device, for tests of what goes around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sectorama::test {

// How many pages of [offset, offset + bytes) of `path` the page cache holds; offset page-aligned.
std::size_t cachedPages(const std::string& path, uint64_t offset, uint64_t bytes);
// The same over the whole of a regular file.
std::size_t cachedPages(const std::string& path);

}  // namespace sectorama::test
