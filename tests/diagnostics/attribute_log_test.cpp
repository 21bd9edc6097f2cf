// SPDX-License-Identifier: GPL-3.0-or-later
// The per-drive attribute log in smartd's layout: the file name a drive's texts give, the line
// written per query, reading it back, and what it tells over time.
#include <gtest/gtest.h>

#include <fstream>

#include "diagnostics/attribute_log.h"
#include "diagnostics/attribute_log_summary.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using namespace std::chrono;

// Builds a UTC instant by adding the time of day to the calendar date, so at(2024, 3, 5, 7, 8, 9)
// is written as "2024-03-05 07:08:09" in the log line below.
sys_seconds at(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Only model and serial feed the log file's name, so the other identity fields are left as default
// construction gives them.
DriveIdentity drive(std::string model, std::string serial) {
    DriveIdentity id;
    id.model = std::move(model);
    id.serialNumber = std::move(serial);
    return id;
}

// The expected names show the rules. Leading and trailing blanks and NULs are cut. Inner blanks,
// '/', '\\' and ':' become '_', while dots stay, so "../" cannot climb out of the folder. Each
// byte outside plain ASCII becomes '_': "M\xC3\xA9 X" has two such bytes plus a blank, which gives
// "M___X". A drive whose model and serial are both empty after cutting gets an empty name. An
// empty model alone still gives "-SERIAL.ata.csv".
TEST(AttributeLogName, ModelAndSerialWithoutPaddingAndBlanksAsUnderscores) {
    const struct {
        DriveIdentity id;
        const char* name;
    } cases[] = {
        {drive("ST3500418AS" + std::string(29, ' '), "            5VM1ABCD"),
         "ST3500418AS-5VM1ABCD.ata.csv"},
        {drive("WDC WD5000AAKS-00V1A0" + std::string(19, ' '), "     WD-WCAWF1234567"),
         "WDC_WD5000AAKS-00V1A0-WD-WCAWF1234567.ata.csv"},
        {drive(std::string("SAMSUNG\0\0", 9), std::string("S1\0", 3)), "SAMSUNG-S1.ata.csv"},
        {drive("../../etc/cron.d/x", "a/b\\c:d"), ".._.._etc_cron.d_x-a_b_c_d.ata.csv"},
        {drive("M\xC3\xA9 X", "1"), "M___X-1.ata.csv"},
        {drive(std::string(40, ' '), std::string(20, '\0')), ""},
        {drive("", "SERIAL"), "-SERIAL.ata.csv"},
    };
    // The model goes into the failure message, since the names alone do not say which case failed.
    for (const auto& c : cases) EXPECT_EQ(attributeLogFileName(c.id), c.name) << c.id.model;
}

// Table entries are {id, flags, value, worst, raw}. Slots whose id is 0 are not written, and
// neither flags nor worst appear in the line. Each attribute adds ";\t" and then id;value;raw, and
// the line closes with ";\n". The raw is written whole: (0x12 << 32) | 38 = 77309411328 + 38 =
// 77309411366.
TEST(AttributeLogLine, UtcDateThenOneTripletPerAttributeWithTheWholeRaw) {
    AttributeTable table{};
    table[0] = {1, 0x000F, 117, 99, 158512904};
    table[2] = {5, 0x0033, 98, 98, 300};
    table[29] = {194, 0x0022, 38, 45, (uint64_t{0x12} << 32) | 38};
    EXPECT_EQ(attributeLogLine(at(2024, 3, 5, 7, 8, 9), table),
              "2024-03-05 07:08:09;\t1;117;158512904;\t5;98;300;\t194;38;77309411366;\n");
}

TEST(AttributeLogLine, ReadsBackWhatWasWrittenAndSkipsWhatIsNotInTheLayout) {
    // The written line without its '\n'. A line that holds only the date and ';' is accepted too,
    // with no attributes.
    const std::optional<LoggedQuery> q =
        parseAttributeLogLine("2024-03-05 07:08:09;\t1;117;158512904;\t5;98;300;");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->when, "2024-03-05 07:08:09");
    // The parentheses keep the vector's commas out of the macro's argument list.
    EXPECT_EQ(q->attributes, (std::vector<LoggedAttribute>{{1, 117, 158512904}, {5, 98, 300}}));
    EXPECT_TRUE(parseAttributeLogLine("2024-03-05 07:08:09;\r"));  // written on another system

    // Rejected in order: empty, no ';' after the date, no tab before a triplet, 'T' between date
    // and time, a last triplet without ';', id 0, a value above 255, a raw that is not a number,
    // four numbers in one triplet, and an empty triplet.
    for (const char* bad :
         {"", "2024-03-05 07:08:09", "2024-03-05 07:08:09;1;2;3;", "2024-03-05T07:08:09;\t1;2;3;",
          "2024-03-05 07:08:09;\t1;2;3", "2024-03-05 07:08:09;\t0;2;3;",
          "2024-03-05 07:08:09;\t1;256;3;", "2024-03-05 07:08:09;\t1;2;x;",
          "2024-03-05 07:08:09;\t1;2;3;4;", "2024-03-05 07:08:09;\t\t"}) {
        EXPECT_FALSE(parseAttributeLogLine(bad)) << bad;
    }
}

// The time string is moved in, while the attribute list is taken by value.
LoggedQuery query(std::string when, std::vector<LoggedAttribute> attributes) {
    return {std::move(when), attributes};
}

// Only the first and last queries fill first and last, so id 5's value is 100 then 98 even though
// it was 99 in March. An attribute counts as changed when its value or raw moved at any query: id
// 1 never moves, and id 9 moves only in raw.
TEST(AttributeLogSummary, WhatChangedAndHowTheCountsGrew) {
    AttributeLogSummary s;
    s.add(query("2024-01-01 10:00:00", {{1, 117, 5}, {5, 100, 0}, {9, 89, 9898}, {197, 100, 0}}));
    s.add(query("2024-02-01 10:00:00", {{1, 117, 5}, {5, 100, 0}, {9, 89, 10642}, {197, 100, 0}}));
    s.add(query("2024-03-01 10:00:00", {{1, 117, 5}, {5, 99, 8}, {9, 89, 11386}, {197, 100, 2}}));
    s.add(query("2024-04-01 10:00:00", {{1, 117, 5}, {5, 98, 300}, {9, 89, 12130}, {197, 100, 0}}));
    s.add(query("2024-05-01 10:00:00", {{1, 117, 5}, {5, 98, 300}, {9, 89, 12874}, {197, 100, 0}}));
    EXPECT_EQ(s.queries(), 5u);
    ASSERT_EQ(s.attributes().size(), 4u);
    const AttributeTrack& realloc = s.attributes()[1];
    EXPECT_TRUE(realloc.changed);
    EXPECT_EQ(realloc.first.when, "2024-01-01 10:00:00");
    EXPECT_EQ(realloc.first.value, 100);
    EXPECT_EQ(realloc.last.when, "2024-05-01 10:00:00");
    EXPECT_EQ(realloc.last.value, 98);
    EXPECT_EQ(realloc.last.raw, 300u);
    EXPECT_FALSE(s.attributes()[0].changed);
    EXPECT_TRUE(s.attributes()[2].changed);  // the raw count alone moved

    // A count point is taken at the first query and at each query where id 5's raw (reallocated)
    // or id 197's raw (pending) differs from the query before. February repeats 0/0 and is left
    // out, while April is kept because pending fell from 2 to 0 as reallocated rose.
    const std::vector<SectorCounts> counts = s.countsOverTime();
    ASSERT_EQ(counts.size(), 4u);
    const std::pair<std::string, std::pair<uint64_t, uint64_t>> expected[] = {
        {"2024-01-01 10:00:00", {0, 0}},
        {"2024-03-01 10:00:00", {8, 2}},
        {"2024-04-01 10:00:00", {300, 0}},
        {"2024-05-01 10:00:00", {300, 0}},  // the last query, to show until when
    };
    for (std::size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(counts[i].when, expected[i].first);
        EXPECT_EQ(counts[i].reallocated, expected[i].second.first);
        EXPECT_EQ(counts[i].pending, expected[i].second.second);
    }
}

// The folder comes from the platform and resolves to temp/smart, which is where the file is
// tampered with below.
TEST(AttributeLogFile, AppendsThroughThePlatformAndReadsBackOnlyWholeLines) {
    test::TempDir temp;
    const std::unique_ptr<Platform> machine = test::loadEmptyMachine(temp.path());
    ASSERT_TRUE(machine);
    Platform& platform = *machine;
    const std::string folder = platform.smartLogFolder();
    const DriveIdentity id = drive("MODEL X", "SN1");
    AttributeTable table{};
    table[0] = {5, 0x33, 100, 100, 0};

    // An all-empty table has nothing to log and an empty folder names no place, so both appends
    // write nothing and return false.
    EXPECT_FALSE(
        appendAttributeLog(platform, folder, id, AttributeTable{}, at(2024, 1, 1, 0, 0, 0)));
    EXPECT_FALSE(appendAttributeLog(platform, "", id, table, at(2024, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(appendAttributeLog(platform, folder, id, table, at(2024, 1, 1, 0, 0, 0)));
    {
        // A 5000-character line with no fields and a short nonsense line, both ended by '\n', so
        // the next append still starts on a line of its own.
        std::ofstream garbage(temp / "smart/MODEL_X-SN1.ata.csv", std::ios::app);
        garbage << std::string(5000, 'x') << "\nnot a line\n";
    }
    // A new raw, so a last raw of 7 proves the second query was read after the garbage.
    table[0].raw = 7;
    EXPECT_TRUE(appendAttributeLog(platform, folder, id, table, at(2024, 1, 2, 0, 0, 0)));
    {
        // The tail has no final ';' or '\n', so the summary counts it neither as a query nor as an
        // attribute point.
        std::ofstream cut(temp / "smart/MODEL_X-SN1.ata.csv", std::ios::app);
        cut << "2024-01-03 00:00:00;\t5;100;9";  // a line whose writing was cut off
    }
    const std::optional<AttributeLogSummary> summary = readAttributeLog(platform, folder, id);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->queries(), 2u);
    ASSERT_EQ(summary->attributes().size(), 1u);
    EXPECT_EQ(summary->attributes()[0].last.raw, 7u);
    // A drive that has no log file gives no summary at all, rather than an empty one.
    EXPECT_FALSE(readAttributeLog(platform, folder, drive("OTHER", "1")));
}

}  // namespace
}  // namespace sectorama
