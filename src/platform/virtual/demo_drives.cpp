// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/demo_drives.h"

#include <vector>

#include "platform/virtual/smart_replies.h"

namespace sectorama {

namespace {

namespace fs = std::filesystem;

// There is one entry for each attribute ID that healthyAttributes lists, in the same order, and
// both demo drives share these thresholds.
const std::vector<ThresholdFacts> kThresholds{
    {1, 6},   {3, 0},    {4, 20},  {5, 36},  {7, 30},   {9, 0},   {10, 97}, {12, 20}, {187, 0},
    {189, 0}, {190, 45}, {194, 0}, {195, 0}, {196, 36}, {197, 0}, {198, 0}, {199, 0}, {240, 0}};

std::vector<AttributeFacts> healthyAttributes() {
    return {
        {1, 0x000F, 115, 99, 84512004},    {3, 0x0003, 97, 97, 0},
        {4, 0x0032, 100, 100, 412},        {5, 0x0033, 100, 100, 0},
        {7, 0x000F, 80, 60, 98001422},     {9, 0x0032, 96, 96, 3720},
        {10, 0x0013, 100, 100, 0},         {12, 0x0032, 100, 100, 405},
        {187, 0x0032, 100, 100, 0},        {189, 0x003A, 100, 100, 0},
        {190, 0x0022, 64, 57, 0x24160024}, {194, 0x0022, 36, 43, (uint64_t{0x10} << 32) | 36},
        {195, 0x001A, 46, 38, 84512004},   {196, 0x0033, 100, 100, 0},
        {197, 0x0012, 100, 100, 0},        {198, 0x0010, 100, 100, 0},
        {199, 0x003E, 200, 200, 0},        {240, 0x0000, 100, 253, 0x4A1200000E88},
    };
}

// Worn: sectors reallocated (more than 255, so that the whole raw count shows), some pending.
std::vector<AttributeFacts> wornAttributes(uint8_t reallocatedValue, uint64_t reallocated,
                                           uint64_t pending) {
    // The worn set starts from the healthy one and replaces only the IDs below, so every other
    // attribute stays the same on both drives.
    std::vector<AttributeFacts> attributes = healthyAttributes();
    for (AttributeFacts& a : attributes) {
        // Attribute 5 takes the given value in both of its middle fields and the reallocated count
        // as its raw value.
        if (a.id == 5) a = {5, 0x0033, reallocatedValue, reallocatedValue, reallocated};
        if (a.id == 9) a.raw = 31877;
        if (a.id == 194) a = {194, 0x0022, 44, 52, (uint64_t{0x12} << 32) | 44};
        // Attribute 196's raw value is a quarter of the reallocated count: 300 gives 75 and 316
        // gives 79.
        if (a.id == 196) a = {196, 0x0033, 96, 96, reallocated / 4};
        // Attributes 197 and 198 both carry the pending count, so they move together between
        // recordings.
        if (a.id == 197) a.raw = pending;
        if (a.id == 198) a.raw = pending;
    }
    return attributes;
}

// The identify, attribute and threshold replies for one drive are bundled into a single recording.
RecordedReplies drive(const DriveFacts& facts, const std::vector<AttributeFacts>& attributes) {
    return {identifyReply(facts), attributeReply(attributes), thresholdReply(kThresholds), 1};
}

}  // namespace

DemoDrives writeDemoDrives(const fs::path& dir) {
    DemoDrives out;
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up when writeRecording fails
    // below.
    fs::create_directories(dir / "recordings", ec);
    const DriveFacts healthy{"Demo HDD QD250", "DEMO0000A1", "1.00", 525, 16, 63, true};
    const DriveFacts worn{"Demo HDD QD070", "DEMO0002C7", "1.00", 143, 16, 63, true};
    const struct {
        const char* file;
        RecordedReplies replies;
    } files[] = {
        {"recordings/disk0.smart", drive(healthy, healthyAttributes())},
        {"recordings/disk2-first.smart", drive(worn, wornAttributes(94, 300, 8))},
        {"recordings/disk2-later.smart", drive(worn, wornAttributes(93, 316, 12))},
    };
    for (const auto& f : files) {
        // The first file that cannot be written stops the run; out.error names it and no key is
        // set.
        if (!writeRecording(dir / f.file, f.replies)) {
            out.error = "cannot write " + (dir / f.file).string();
            return out;
        }
    }
    // These key lines name the recordings relative to dir, as written above; disk2 lists its two
    // recordings first and later, in that order.
    out.disk0Key = "smart = recordings/disk0.smart\n";
    out.disk2Key = "smart = recordings/disk2-first.smart, recordings/disk2-later.smart\n";
    return out;
}

}  // namespace sectorama
