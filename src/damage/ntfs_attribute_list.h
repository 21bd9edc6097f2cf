// SPDX-License-Identifier: GPL-3.0-or-later
// The value of an $ATTRIBUTE_LIST: where each attribute of a file that outgrew its base record
// lies, by record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "damage/ntfs_attributes.h"
#include "damage/ntfs_context.h"

namespace sectorama {

struct AttributeListEntry {
    uint32_t type = 0;
    uint64_t lowestVcn = 0;
    uint64_t record = 0;  // the record number that holds this part
    std::span<const uint8_t> name;
};

struct AttributeList {
    std::vector<AttributeListEntry> entries;
    std::string problem;  // set when the list is malformed; the entries before the fault stay
};

AttributeList decodeAttributeList(std::span<const uint8_t> value);

// The value of a record's $ATTRIBUTE_LIST, resident or not (read through its runs, into `storage`).
// Empty with a problem when it cannot be read or lies on unreadable sectors.
std::span<const uint8_t> attributeListValue(const NtfsContext& context,
                                            const NtfsAttribute& attribute,
                                            std::vector<uint8_t>& storage, std::string& problem);

}  // namespace sectorama
