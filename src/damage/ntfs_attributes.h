// SPDX-License-Identifier: GPL-3.0-or-later
// An MFT record's header and its attributes, read from a record whose fixups are applied. Every
// offset and length is checked against the record, so a hostile record yields a problem, not a
// read past its end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sectorama {

inline constexpr uint32_t kAttrAttributeList = 0x20;
inline constexpr uint32_t kAttrFileName = 0x30;
inline constexpr uint32_t kAttrIndexRoot = 0x90;
inline constexpr uint32_t kAttrIndexAllocation = 0xA0;
inline constexpr uint32_t kAttrBitmap = 0xB0;

struct NtfsAttribute {
    uint32_t type = 0;
    bool nonResident = false;
    std::span<const uint8_t> name;   // UTF-16LE, empty for the unnamed attribute
    std::span<const uint8_t> bytes;  // the whole attribute, header included
};

struct NtfsRecord {
    bool inUse = false;
    bool folder = false;
    uint16_t sequence = 0;
    uint64_t base = 0;  // the base record's reference; 0 for a base record
    std::vector<NtfsAttribute> attributes;
    // Set when the record is malformed; the attributes before the fault stay.
    std::string problem;
};

// Reads the record into `out`, reusing its storage.
void readRecord(std::span<const uint8_t> record, NtfsRecord& out);

// True for the name NTFS gives a folder's file-name index.
bool isFolderIndexName(std::span<const uint8_t> name);

}  // namespace sectorama
