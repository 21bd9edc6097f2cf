// SPDX-License-Identifier: GPL-3.0-or-later
// S.M.A.R.T. replies composed from their layouts (identify words, 30 attribute entries,
// thresholds, checksums) and recordings in the tagged layout the virtual machine reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/smart_records.h"
#include "platform/virtual/smart_replies.h"

namespace sectorama::test {

using Sector = std::vector<uint8_t>;  // 512 bytes

// The identity words a fixture's IDENTIFY reply is composed from.
using IdentifyFields = DriveFacts;

Sector identifySector(const IdentifyFields& fields);

// Entries in table order from slot 0 (an entry with ID 0 is an empty slot); revision 0x0010 and
// a correct checksum byte.
Sector attributeSector(const std::vector<AttributeEntry>& entries);
Sector thresholdSector(const std::vector<ThresholdEntry>& entries);
// Makes the checksum byte wrong.
Sector withBadChecksum(Sector sector);

struct Recording {
    std::optional<Sector> identify;
    std::optional<Sector> data;
    std::optional<Sector> thresholds;
    std::optional<uint32_t> status;
};

// The tagged layout: IDFY, SMST, SMDT, SMTH, each present one as tag, big-endian length, data.
std::vector<uint8_t> recordingBytes(const Recording& recording);
void writeRecording(const std::filesystem::path& file, const Recording& recording);

// A 500 GB desktop drive as it reported itself: 22 attributes, all well above their thresholds,
// temperature 38 °C (with the minimum and maximum the drive keeps in the raw value's upper bytes).
IdentifyFields sampleIdentity();
std::vector<AttributeEntry> sampleAttributes();
std::vector<ThresholdEntry> sampleThresholds();
Recording sampleRecording();

}  // namespace sectorama::test
