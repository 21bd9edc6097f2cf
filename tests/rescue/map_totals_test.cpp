// SPDX-License-Identifier: GPL-3.0-or-later
// The totals as ddrescuelog -t prints them (its numbers here were taken from ddrescuelog 1.27),
// and where maps are put.
#include <gtest/gtest.h>

#include "rescue/map_names.h"
#include "rescue/map_parse.h"
#include "rescue/map_totals.h"

namespace sectorama {
namespace {

// The expected counts divide by 1000, dropping the remainder, while the count is at least
// 1,000,000. So 2048576001 becomes 2048576 and then "2048 M", while 999999 stays plain with a
// trailing space.
TEST(MapTotals, ByteCountsAndShares) {
    const std::vector<std::pair<uint64_t, const char*>> counts{
        {0, "0 "},
        {999, "999 "},
        {1000, "1000 "},
        {999999, "999999 "},
        {1000000, "1000 k"},
        {1048576, "1048 k"},
        {2048576001, "2048 M"},
        {281474976710656, "281474 G"},
        {INT64_MAX, "9223 P"},
    };
    for (const auto& [bytes, text] : counts) EXPECT_EQ(siByteCount(bytes), text) << bytes;

    struct Share {
        uint64_t part, whole;
        const char* text;
    };
    // Exact shares show as whole percents in three columns, or with trailing zeros dropped (7/8 is
    // " 87.5%"). Others get two decimals, rounded half up, even when that gives 0.00 or 100.00. A
    // zero whole gives "  0%".
    const std::vector<Share> shares{
        {0, 1048576, "  0%"},
        {16, 32, " 50%"},
        {32, 32, "100%"},
        {8192, 1048576, "  0.78%"},     // 0.78125
        {1040384, 1048576, " 99.22%"},  // 99.21875: rounded, not cut
        {1, 800, "  0.13%"},            // 0.125: a half goes up
        {799, 800, " 99.88%"},
        {7, 8, " 87.5%"},
        {1, 1000, "  0.1%"},
        {1, 999, "  0.10%"},
        {1, 20000, "  0.01%"},
        {1, 40000, "  0.00%"},
        {281474976710655, 281474976710656, "100.00%"},  // not whole: decimals even at 100
        {0, 0, "  0%"},
        {UINT64_MAX / 3, UINT64_MAX, " 33.33%"},
    };
    for (const Share& s : shares)
        EXPECT_EQ(percentText(s.part, s.whole), s.text) << s.part << "/" << s.whole;
}

// The domain runs from 0x1000 to 0x1040, 64 bytes. The two rescued areas, 0x10 and 0x20, stay
// apart around the bad one and sum to 0x30, so 48/64 = 75%.
TEST(MapTotals, CountsAreasPerStatusAndSaysWhereTheDomainLies) {
    const MapParse parse = parseRescueMap("0x0 + 1\n0x1000 0x10 +\n0x1010 0x10 -\n0x1020 0x20 +\n");
    ASSERT_TRUE(parse.map);
    const MapTotals totals = mapTotals(*parse.map);
    EXPECT_EQ(totals.rescued, (AreaTotal{0x30, 2}));
    EXPECT_EQ(totals.badSector, (AreaTotal{0x10, 1}));
    EXPECT_EQ(totals.nonTried, (AreaTotal{0, 0}));
    EXPECT_EQ(totals.domainBytes(), 0x40u);
    EXPECT_EQ(mapTotalsText(totals),
              "\n"
              "   current pos:        0 B,  current status: finished\n"
              "mapfile extent:       64 B,  in      3 area(s)\n"
              "  domain begin:     4096 B,  domain end:     4160 B\n"
              "   domain size:       64 B,  in      1 area(s)\n"
              "\n"
              "     non-tried:        0 B,  in      0 area(s)  (  0%)\n"
              "       rescued:       48 B,  in      2 area(s)  ( 75%)\n"
              "   non-trimmed:        0 B,  in      0 area(s)  (  0%)\n"
              "   non-scraped:        0 B,  in      0 area(s)  (  0%)\n"
              "    bad-sector:       16 B,  in      1 area(s)  ( 25%)\n");
}

TEST(MapNames, BesideTheImageOrInTheMapFolder) {
    // imageMapPath appends ".map" and leaves the separators, of either kind, alone.
    EXPECT_EQ(imageMapPath("/rescue/c.RAWC"), "/rescue/c.RAWC.map");
    EXPECT_EQ(imageMapPath("d:\\images\\c.RAWT"), "d:\\images\\c.RAWT.map");

    // Adding 3723 s (1 h 2 min 3 s) gives nonzero minutes and seconds, seen as the 050203 in the
    // names.
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1797134400 + 3723));
    struct NameCase {
        const char* model;
        const char* serial;
        DiskRun run;
        const char* path;
    };
    // Model and serial are trimmed, and slashes, backslashes, colons and spaces become '_', so
    // "../../etc/cron.d/x" stays one file name in the folder. An empty serial is left out, and an
    // empty model with a blank serial becomes "disk". The literal "  \0" ends at its NUL, so that
    // serial is two spaces.
    const std::vector<NameCase> cases{
        {"WDC WD5000AAKS-00V1A0                   ", "     WD-WCAWF1234567", DiskRun::Copy,
         "/var/lib/sectorama/maps/"
         "WDC_WD5000AAKS-00V1A0-WD-WCAWF1234567-copy-2026-12-13-050203.map"},
        {"../../etc/cron.d/x", "a/b\\c:d", DiskRun::SurfaceTest,
         "/var/lib/sectorama/maps/.._.._etc_cron.d_x-a_b_c_d-surface-2026-12-13-050203.map"},
        {"QEMU HARDDISK", "", DiskRun::Copy,
         "/var/lib/sectorama/maps/QEMU_HARDDISK-copy-2026-12-13-050203.map"},
        {"", "  \0", DiskRun::SurfaceTest,
         "/var/lib/sectorama/maps/disk-surface-2026-12-13-050203.map"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(diskMapPath("/var/lib/sectorama/maps", c.model, c.serial, c.run, when), c.path)
            << c.model;
    }
    // With no map folder, no path is made.
    EXPECT_EQ(diskMapPath("", "QEMU", "1", DiskRun::Copy, when), "");
}

}  // namespace
}  // namespace sectorama
