// SPDX-License-Identifier: GPL-3.0-or-later
// A rescue map as the volume's unreadable bytes: every status but finished counts, the volume's
// offset moves them, and a map that does not cover the volume is refused.
#include <gtest/gtest.h>

#include "damage/map_unreadable.h"
#include "rescue/map_parse.h"

namespace sectorama {
namespace {

RescueMap parsed(const char* text) {
    const MapParse parse = parseRescueMap(text);
    EXPECT_TRUE(parse.map) << parse.message();
    return parse.map.value_or(RescueMap{});
}

TEST(MapUnreadable, StatusesOffsetsAndCover) {
    const RescueMap map = parsed(
        "0x0 +\n"
        "0x0000 0x1000 +\n"
        "0x1000 0x0200 -\n"
        "0x1200 0x0200 /\n"
        "0x1400 0x0400 +\n"
        "0x1800 0x0200 *\n"
        "0x1A00 0x0600 +\n"
        "0x2000 0x1000 ?\n");
    struct Case {
        int64_t offset;
        int64_t size;
        std::vector<ByteRange> expected;
    };
    const Case cases[] = {
        {0, 0x3000, {{0x1000, 0x1400}, {0x1800, 0x1A00}, {0x2000, 0x3000}}},
        {0x1100, 0x800, {{0, 0x300}, {0x700, 0x800}}},  // the volume starts inside a bad area
        {0, 0x1000, {}},
    };
    for (const Case& c : cases) {
        const VolumeUnreadable on = unreadableOnVolume(map, c.offset, c.size);
        ASSERT_TRUE(on.bytes) << on.problem;
        EXPECT_EQ(on.bytes->ranges(), c.expected) << c.offset;
    }
    const VolumeUnreadable past = unreadableOnVolume(map, 0x2000, 0x2000);
    EXPECT_FALSE(past.bytes);
    EXPECT_EQ(past.problem,
              "the map covers bytes 0 to 12288, not the volume's bytes 8192 to 16384");
    EXPECT_FALSE(unreadableOnVolume(parsed("0x0 +\n0x200 0x200 +\n"), 0, 0x400).bytes);
}

}  // namespace
}  // namespace sectorama
