// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of an NTFS MFT record the bitmap reader needs: update-sequence fixups, the unnamed
// $DATA attribute and its runlist. Pure functions on byte spans; every offset is range-checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sectorama {

inline constexpr uint32_t kNtfsAttrData = 0x80;

// Checks the record's magic ("FILE", or "INDX" for an index block) and its update-sequence array
// and puts the saved words back at the end of every 512-byte stride. false when the record is not
// a record or was torn.
bool applyNtfsFixups(std::span<uint8_t> record, const char (&magic)[5] = "FILE");

// The attribute of this type with no name, as a span inside the record; nullopt when there is
// none or the attribute list is damaged.
std::optional<std::span<const uint8_t>> findUnnamedAttribute(std::span<const uint8_t> record,
                                                             uint32_t type);

// One run of a non-resident attribute: clusters vcn .. vcn + length - 1 of the stream, stored
// from lcn on (no lcn: a sparse run that reads as zeros).
struct DataRun {
    uint64_t vcn = 0;
    uint64_t length = 0;
    std::optional<uint64_t> lcn;
};

// The stream of a non-resident attribute: its runs in VCN order and its byte sizes.
struct NonResidentStream {
    std::vector<DataRun> runs;
    uint64_t dataSize = 0;
    uint64_t initializedSize = 0;
};

// One extent of a non-resident attribute: its runs from its lowest VCN on, or, when its runlist is
// malformed or leaves a volume of totalClusters clusters, why (the runs before the fault stay).
struct RunlistExtent {
    uint64_t lowestVcn = 0;
    std::vector<DataRun> runs;
    std::string problem;
};
RunlistExtent decodeRunlist(std::span<const uint8_t> attribute, uint64_t totalClusters);

// The stream of a non-resident attribute whose every run lies inside a volume of totalClusters
// clusters and starts at VCN 0. nullopt when the attribute is resident or anything is out of range.
std::optional<NonResidentStream> decodeNonResident(std::span<const uint8_t> attribute,
                                                   uint64_t totalClusters);

// The value bytes of a resident attribute; nullopt when it is non-resident or out of range.
std::optional<std::span<const uint8_t>> residentValue(std::span<const uint8_t> attribute);

}  // namespace sectorama
