// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/smart_fixtures.h"

#include <algorithm>

#include "platform/virtual/smart_replies.h"

namespace sectorama::test {

namespace {

// Copies the fixed-size library sector into the test's vector form.
Sector toSector(const SmartSector& sector) {
    return {sector.begin(), sector.end()};
}

RecordedReplies repliesOf(const Recording& recording) {
    // A present sector is copied into a zeroed SmartSector, so a short one is padded with zeros
    // and a long one cut to size. An absent one stays absent.
    const auto sector = [](const std::optional<Sector>& from) -> std::optional<SmartSector> {
        if (!from) return std::nullopt;
        SmartSector to{};
        std::copy_n(from->begin(), std::min(from->size(), to.size()), to.begin());
        return to;
    };
    // The status is passed through unchanged.
    return {sector(recording.identify), sector(recording.data), sector(recording.thresholds),
            recording.status};
}

}  // namespace

Sector identifySector(const IdentifyFields& fields) {
    return toSector(identifyReply(fields));
}

// Each entry's fields are copied in order, so the table slots follow the vector's order.
Sector attributeSector(const std::vector<AttributeEntry>& entries) {
    std::vector<AttributeFacts> facts;
    for (const AttributeEntry& e : entries)
        facts.push_back({e.id, e.flags, e.value, e.worst, e.raw});
    return toSector(attributeReply(facts));
}

Sector thresholdSector(const std::vector<ThresholdEntry>& entries) {
    std::vector<ThresholdFacts> facts;
    for (const ThresholdEntry& e : entries) facts.push_back({e.id, e.threshold});
    return toSector(thresholdReply(facts));
}

Sector withBadChecksum(Sector sector) {
    // Adding 1 always changes the last byte (255 wraps to 0). The sector must hold at least 512
    // bytes.
    sector[511] = static_cast<uint8_t>(sector[511] + 1);
    return sector;
}

std::vector<uint8_t> recordingBytes(const Recording& recording) {
    // Qualified so the call reaches the library's overload taking RecordedReplies; this
    // namespace's own recordingBytes hides it from plain lookup.
    return sectorama::recordingBytes(repliesOf(recording));
}

void writeRecording(const std::filesystem::path& file, const Recording& recording) {
    // The parent folders are created first, so a path into a new folder, such as the recordings
    // folder addSmartDisk uses, can be written.
    std::filesystem::create_directories(file.parent_path());
    sectorama::writeRecording(file, repliesOf(recording));
}

IdentifyFields sampleIdentity() {
    return {"ST3500418AS", "            5VM1ABCD", "CC38", 16383, 16, 63, true};
}

std::vector<AttributeEntry> sampleAttributes() {
    return {
        {1, 0x000F, 117, 99, 158512904},
        {3, 0x0003, 96, 95, 0},
        {4, 0x0032, 100, 100, 1087},
        {5, 0x0033, 100, 100, 0},
        {7, 0x000F, 78, 60, 64487713},
        {9, 0x0032, 89, 89, 9898},
        {10, 0x0013, 100, 100, 0},
        {12, 0x0032, 100, 100, 1085},
        {183, 0x0032, 100, 100, 0},
        {184, 0x0032, 100, 100, 0},
        {187, 0x0032, 100, 100, 0},
        {188, 0x0032, 100, 99, 1},
        {189, 0x003A, 100, 100, 0},
        {190, 0x0022, 62, 55, 0x2D1A0026},
        {194, 0x0022, 38, 45, (uint64_t{0x12} << 32) | 38},
        {195, 0x001A, 44, 36, 158512904},
        {197, 0x0012, 100, 100, 0},
        {198, 0x0010, 100, 100, 0},
        {199, 0x003E, 200, 200, 0},
        {240, 0x0000, 100, 253, 0x9A3C000026A1},
        {241, 0x0000, 100, 253, 2851906718},
        {242, 0x0000, 100, 253, 3197424306},
    };
}

std::vector<ThresholdEntry> sampleThresholds() {
    return {{1, 6},   {3, 0},    {4, 20},  {5, 36},  {7, 30},  {9, 0},    {10, 97}, {12, 20},
            {183, 0}, {184, 99}, {187, 0}, {188, 0}, {189, 0}, {190, 45}, {194, 0}, {195, 0},
            {197, 0}, {198, 0},  {199, 0}, {240, 0}, {241, 0}, {242, 0}};
}

// Each sector is built with a correct checksum, so the recording is read as the intact sample
// drive unless a test swaps a part.
Recording sampleRecording() {
    return {identifySector(sampleIdentity()), attributeSector(sampleAttributes()),
            thresholdSector(sampleThresholds()), 1};
}

}  // namespace sectorama::test
