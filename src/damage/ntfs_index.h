// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of a folder's file-name index: in its $INDEX_ROOT and in the INDX blocks of its
// $INDEX_ALLOCATION. Each names a file by reference and carries the file's $FILE_NAME, so a file
// whose own MFT record cannot be read can still be named.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "damage/ntfs_names.h"

namespace sectorama {

struct IndexEntry {
    uint64_t reference = 0;
    NtfsFileName name;
};

// The entries of an $INDEX_ROOT value, appended to `out`; a problem when it is malformed.
std::string readIndexRoot(std::span<const uint8_t> value, std::vector<IndexEntry>& out);

// The size of the folder's index blocks its $INDEX_ROOT states (0 when it states none).
uint32_t indexBlockBytes(std::span<const uint8_t> rootValue);

// The entries of an INDX block (fixups applied here), appended to `out`; a problem when it is
// torn or malformed.
std::string readIndexBlock(std::span<uint8_t> block, std::vector<IndexEntry>& out);

}  // namespace sectorama
