// SPDX-License-Identifier: GPL-3.0-or-later
// Composes what a drive returns to the S.M.A.R.T. commands (identify words, the 30-entry
// attribute and threshold tables with their checksum bytes) and writes them as a recording in the
// tagged layout, so that a virtual machine's disks can be given drives to answer with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/recorded_smart.h"

namespace sectorama {

struct DriveFacts {
    // As the drive reports them, padding included; shorter texts are filled with blanks.
    std::string model;
    std::string serial;
    std::string firmware;
    uint16_t cylinders = 16383;
    uint16_t heads = 16;
    uint16_t sectorsPerTrack = 63;
    bool checksum = true;  // word 255 carries the 0xA5 signature and the checksum
};

struct AttributeFacts {
    uint8_t id = 0;  // 0: an empty slot
    uint16_t flags = 0;
    uint8_t value = 0;
    uint8_t worst = 0;
    uint64_t raw = 0;  // the low 48 bits are stored
};

struct ThresholdFacts {
    uint8_t id = 0;
    uint8_t threshold = 0;
};

SmartSector identifyReply(const DriveFacts& drive);
// Entries in table order from slot 0, at most 30; revision 0x0010, a correct checksum byte.
SmartSector attributeReply(std::span<const AttributeFacts> attributes);
SmartSector thresholdReply(std::span<const ThresholdFacts> thresholds);

// One record of the tagged layout: the tag, the payload's length big-endian, the payload.
void appendRecord(std::vector<uint8_t>& out, std::string_view tag,
                  std::span<const uint8_t> payload);
// The replies present, in the order IDFY, SMST, SMDT, SMTH.
std::vector<uint8_t> recordingBytes(const RecordedReplies& replies);
// False when the file cannot be written.
bool writeRecording(const std::filesystem::path& file, const RecordedReplies& replies);

}  // namespace sectorama
