// SPDX-License-Identifier: GPL-3.0-or-later
// The map file's text: what the writer puts down, what the reader takes (ddrescue's variants
// included) and what it refuses, with the line and the problem.
#include <gtest/gtest.h>

#include "rescue/map_parse.h"
#include "rescue/map_recorder.h"
#include "rescue/map_text.h"

namespace sectorama {
namespace {

using S = AreaStatus;

// Command line, window name and start time for the map texts written below. With the window name
// empty, the header carries a "# Command line:" line and no "# Window:" one, and the start time is
// printed in UTC.
const MapOrigin kOrigin{"sectorama-cli image create c: /img/c.RAWC", "",
                        std::chrono::sys_seconds(std::chrono::seconds(1797134400))};

// The status line holds the position, the phase letter and the pass. Block lines pad position and
// size to at least eight hex digits, and a wider value such as 0x123456789A is written whole,
// pushing its column out.
TEST(MapText, WritesDdrescuesLayout) {
    RescueMap map;
    map.currentPositionBytes = 0x20000;
    // Copying is written as '?' in the current_status column; the pass, left unset here, comes out
    // as 1.
    map.phase = RunPhase::Copying;
    // Finished, NonTrimmed and NonTried areas are written as '+', '*' and '?'.
    map.areas = {{0, 0x10000, S::Finished},
                 {0x10000, 0x8000, S::NonTrimmed},
                 {0x18000, 0x8000, S::Finished},
                 {0x20000, 0x123456789A, S::NonTried}};
    EXPECT_EQ(rescueMapText(map, kOrigin),
              "# Mapfile. Created by Sectorama version 1.0.0\n"
              "# Command line: sectorama-cli image create c: /img/c.RAWC\n"
              "# Start time:   2026-12-13 04:00:00 UTC\n"
              "# current_pos  current_status  current_pass\n"
              "0x00020000     ?               1\n"
              "#      pos        size  status\n"
              "0x00000000  0x00010000  +\n"
              "0x00010000  0x00008000  *\n"
              "0x00018000  0x00008000  +\n"
              "0x00020000  0x123456789A  ?\n");
}

TEST(MapText, NamesTheWindowAndKeepsEveryCommentOnOneLine) {
    // A window name with an empty command line gives a Window line and no Command line line.
    const std::string byWindow = rescueMapText({}, {"", "Disk2Disk", std::chrono::sys_seconds{}});
    EXPECT_NE(byWindow.find("\n# Window: Disk2Disk\n"), std::string::npos) << byWindow;
    EXPECT_EQ(byWindow.find("Command line"), std::string::npos);
    // An argument holding a line break must not end the comment early.
    const std::string text =
        rescueMapText({}, {"sectorama-cli image create c: \"a\nb\r.RAWC\"", "", {}});
    // The parse succeeds, which shows no piece of the argument spilled onto a line of its own,
    // where it would be read as a status or block line.
    ASSERT_TRUE(parseRescueMap(text).map) << text;
    EXPECT_NE(text.find("# Command line: sectorama-cli image create c: \"a b .RAWC\"\n"),
              std::string::npos);
}

TEST(MapText, WhatIsWrittenReadsBackTheSame) {
    // Ten 32 KiB blocks and a 512-byte remainder, so the unrecorded rest of the source stays a
    // non-tried tail.
    MapRecorder recorder(10 * 32768 + 512);
    recorder.record(0, 32768, BlockOutcome::Read);
    recorder.record(32768, 32768, BlockOutcome::NotRead);
    recorder.record(65536, 32768, BlockOutcome::NotWritten);
    // One block split into a bad 512-byte sector and a read remainder, giving areas smaller than a
    // block.
    recorder.record(98304, 512, BlockOutcome::BadSectors);
    recorder.record(98816, 32768 - 512, BlockOutcome::Read);
    // A zero-byte source's map, with no areas, must come back equal too.
    for (const RescueMap& map : {recorder.map(), MapRecorder(0).map()}) {
        const MapParse parse = parseRescueMap(rescueMapText(map, kOrigin));
        ASSERT_TRUE(parse.map) << parse.message();
        EXPECT_EQ(*parse.map, map);
    }
}

// One map the parser must take: a name for failure messages, the text, and the expected map as
// position, phase, pass and areas.
struct Accepted {
    const char* name;
    const char* text;
    RescueMap map;
};

// The status letter sets the phase: '+' Finished, '*' Trimming, '-' Retrying, 'G' Generating, '?'
// Copying. A missing pass reads as 1, a leading 0 means octal (010 is 8), and neighbours of one
// status become one area. The last case ends at 0x7FFFFFFFFFFFFFF0 + 0xF = 0x7FFFFFFFFFFFFFFF, the
// greatest int64 value.
TEST(MapParse, TakesWhatDdrescueWritesAndReads) {
    const std::vector<Accepted> cases{
        {"ddrescue 1.27's own map",
         "# Mapfile. Created by GNU ddrescue version 1.27\n"
         "# Command line: ddrescue -n /dev/sdb sdb.img sdb.map\n"
         "# Start time:   2026-12-13 06:04:46\n"
         "# Current time: 2026-12-13 06:04:46\n"
         "# Finished\n"
         "# current_pos  current_status  current_pass\n"
         "0x00012000     +               1\n"
         "#      pos        size  status\n"
         "0x00000000  0x00010000  +\n"
         "0x00010000  0x00000200  -\n"
         "0x00010200  0x00001C00  /\n"
         "0x00011E00  0x00000200  -\n"
         "0x00012000  0x000EE000  +\n",
         {0x12000,
          RunPhase::Finished,
          1,
          {{0, 0x10000, S::Finished},
           {0x10000, 0x200, S::BadSector},
           {0x10200, 0x1C00, S::NonScraped},
           {0x11E00, 0x200, S::BadSector},
           {0x12000, 0xEE000, S::Finished}}}},
        {"an older map without the pass, in the middle of trimming",
         "0x00010200 *\n0x0 0x10200 +\n0x10200 0x100 *\n",
         {0x10200,
          RunPhase::Trimming,
          1,
          {{0, 0x10200, S::Finished}, {0x10200, 0x100, S::NonTrimmed}}}},
        {"decimal, octal and upper-case hex numbers, tabs, CR LF, blank lines, trailing comments",
         "\r\n  0 -\t3 # retrying\r\n\n0\t16\t+\r\n16 010 ? # octal 8\n0X18 0X8 /\n",
         {0,
          RunPhase::Retrying,
          3,
          {{0, 16, S::Finished}, {16, 8, S::NonTried}, {24, 8, S::NonScraped}}}},
        {"equal neighbours merged",
         "0x0 + 1\n0x0 0x10 +\n0x10 0x10 +\n0x20 0x8 -\n0x28 0x8 -\n",
         {0, RunPhase::Finished, 1, {{0, 0x20, S::Finished}, {0x20, 0x10, S::BadSector}}}},
        {"a domain that does not start at 0",
         "0x1000 G 2\n0x1000 0x10 +\n0x1010 0x10 -\n",
         {0x1000,
          RunPhase::Generating,
          2,
          {{0x1000, 0x10, S::Finished}, {0x1010, 0x10, S::BadSector}}}},
        {"only the status line: an empty domain",
         "# nothing yet\n0x0 ? 1\n",
         {0, RunPhase::Copying, 1, {}}},
        {"extra words after the fields are passed over, as ddrescue does",
         "0x0 + 1 extra\n0x0 0x10 + x\n",
         {0, RunPhase::Finished, 1, {{0, 0x10, S::Finished}}}},
        {"the largest position",
         "0x0 + 1\n0x7FFFFFFFFFFFFFF0 0xF +\n",
         {0, RunPhase::Finished, 1, {{0x7FFFFFFFFFFFFFF0, 0xF, S::Finished}}}},
    };
    for (const Accepted& c : cases) {
        const MapParse parse = parseRescueMap(c.text);
        // ASSERT ends the test at the first case that does not parse, so the dereference below is
        // only reached with a map.
        ASSERT_TRUE(parse.map) << c.name << ": " << parse.message();
        EXPECT_EQ(*parse.map, c.map) << c.name;
    }
}

// One map the parser must refuse: its text, the line reported (0 when no single line is at fault,
// as for an empty file) and the start of the problem text.
struct Refused {
    const char* text;
    int64_t line;
    const char* problem;
};

// A block line put first is read as the status line, so its size fails as a status.
// 0x8000000000000000 is not a number at all, while 0x7FFFFFFFFFFFFFF0 + 0x11 parses but ends past
// the limit. Gaps, overlaps and backward steps all give one contiguity error naming the expected
// start.
TEST(MapParse, RefusesAMalformedMapSayingWhereAndWhy) {
    const std::vector<Refused> cases{
        {"", 0, "no status line: the file is empty or holds only comments"},
        {"# only\n# comments\n\n", 0, "no status line"},
        {"0x0 0x10 +\n", 1, "unknown current status \"0x10\""},
        {"# c\n0x0\n", 2, "the status line is malformed"},
        {"zero + 1\n", 1, "the status line is malformed"},
        {"0x0 q 1\n", 1, "unknown current status \"q\""},
        {"0x0 ++ 1\n", 1, "unknown current status \"++\""},
        {"0x0 + 0\n", 1, "the current pass is not a whole number from 1 on"},
        {"0x0 + -1\n", 1, "the current pass"},
        {"0x0 + 1\n0x0 0x10\n", 2, "a block line needs POSITION SIZE STATUS"},
        {"0x0 + 1\n0x0 0x10 x\n", 2, "unknown block status \"x\""},
        {"0x0 + 1\n0x0 0x10 F\n", 2, "unknown block status \"F\""},
        {"0x0 + 1\n-0x10 0x10 +\n", 2, "the block's position is not a number"},
        {"0x0 + 1\n0x0 -0x10 +\n", 2, "the block's size is not a number"},
        {"0x0 + 1\n0x0 0x1G +\n", 2, "the block's size is not a number"},
        {"0x0 + 1\n0x0 09 +\n", 2, "the block's size is not a number"},
        {"0x0 + 1\n0x0 0x +\n", 2, "the block's size is not a number"},
        {"0x0 + 1\n0x0 0x10 +\n0x10 0x0 -\n", 3, "the block is empty (size 0)"},
        {"0x0 + 1\n0x0 0x10 +\n0x20 0x10 -\n", 3,
         "the block does not start where the one before ends (at 0x00000010)"},
        {"0x0 + 1\n0x0 0x10 +\n0x8 0x10 -\n", 3, "the block does not start where"},
        {"0x0 + 1\n0x10 0x10 +\n0x0 0x10 -\n", 3, "the block does not start where"},
        {"0x0 + 1\n0x8000000000000000 0x10 +\n", 2, "the block's position is not a number"},
        {"0x0 + 1\n0x7FFFFFFFFFFFFFF0 0x11 +\n", 2,
         "the block ends past the largest position a map can hold"},
        {"0x0 + 1\n0x0 0xFFFFFFFFFFFFFFFFFF +\n", 2, "the block's size is not a number"},
    };
    for (const Refused& c : cases) {
        const MapParse parse = parseRescueMap(c.text);
        EXPECT_FALSE(parse.map) << c.text;
        EXPECT_EQ(parse.line, c.line) << c.text;
        // rfind from index 0 matches only at the start, so this is a starts-with test and a case
        // may give just the beginning of the problem.
        EXPECT_EQ(parse.problem.rfind(c.problem, 0), 0u) << c.text << " -> " << parse.problem;
        const std::string where = c.line > 0 ? "line " + std::to_string(c.line) + ": " : "";
        EXPECT_EQ(parse.message(), where + parse.problem);
    }
}

}  // namespace
}  // namespace sectorama
