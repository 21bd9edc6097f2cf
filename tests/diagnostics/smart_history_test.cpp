// SPDX-License-Identifier: GPL-3.0-or-later
// A drive's attribute log read back as series: queries in time order, every attribute's values,
// the attributes that foretell failure, and the line that says a failure count rose.
#include <gtest/gtest.h>

#include <fstream>

#include "diagnostics/smart_history.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using namespace std::chrono;

// Builds a UTC time point from a calendar date at hour hh, which is noon unless given.
sys_seconds at(int y, unsigned m, unsigned d, int hh = 12) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh};
}

// Four attributes in table order: 1, 5, 194 and 197. Attribute 5's current value drops from 100 to
// 98 once the count passes 300, so 316 gives 98. The raw value of 194 carries 0x12 from bit 32 up,
// above the temperature in its low bits.
AttributeTable table(uint64_t reallocated, uint64_t pending, uint64_t temperature) {
    AttributeTable t{};
    t[0] = {1, 0x000F, 117, 99, 158512904};
    t[1] = {5, 0x0033, uint8_t(reallocated > 300 ? 98 : 100), 98, reallocated};
    t[2] = {194, 0x0022, 38, 45, (uint64_t{0x12} << 32) | temperature};
    t[3] = {197, 0x0012, 100, 100, pending};
    return t;
}

// Writes three queries with appendAttributeLog, mixes malformed text into the same file between
// and after them, and reads back only the three good queries.
TEST(SmartHistoryFile, ThreeQueriesWithARisingReallocatedCountAndMalformedLinesBetween) {
    test::TempDir temp;
    const std::unique_ptr<Platform> machine = test::loadEmptyMachine(temp.path());
    ASSERT_TRUE(machine);
    Platform& platform = *machine;
    const std::string folder = platform.smartLogFolder();
    DriveIdentity drive;
    drive.model = "MODEL X";
    drive.serialNumber = "SN1";
    const auto log = [&](const std::string& text) {
        // Appends raw text to the drive's log file, whose name is the model with its space turned
        // to an underscore, then the serial.
        std::ofstream(temp / "smart/MODEL_X-SN1.ata.csv", std::ios::app) << text;
    };

    ASSERT_TRUE(appendAttributeLog(platform, folder, drive, table(300, 0, 38), at(2026, 11, 1)));
    // A 5000-character line, a line with no fields, and a February 30 date, each to be skipped.
    log(std::string(5000, 'x') + "\nnot a line\n2026-02-30 12:00:00;\t5;100;999;\n");
    log("2026-11-15 12:00:00;\t5;100;\n");  // a triplet cut short
    ASSERT_TRUE(appendAttributeLog(platform, folder, drive, table(300, 2, 41), at(2026, 11, 30)));
    ASSERT_TRUE(appendAttributeLog(platform, folder, drive, table(316, 0, 40), at(2026, 12, 13)));
    log("2026-12-14 00:00:00;\t5;100;9");  // a line whose writing was cut off

    const std::optional<SmartHistory> history = readSmartHistory(platform, folder, drive);
    ASSERT_TRUE(history);
    // Malformed lines leave no query behind, and the good queries keep their time order.
    EXPECT_EQ(history->queries,
              (std::vector<sys_seconds>{at(2026, 11, 1), at(2026, 11, 30), at(2026, 12, 13)}));
    ASSERT_EQ(history->series.size(), 4u);
    const HistorySeries* realloc = history->find("5");
    ASSERT_NE(realloc, nullptr);
    EXPECT_EQ(realloc->label, "REALLOC_SECTOR_COUNT");
    EXPECT_TRUE(realloc->failureCount);
    // Each point carries the query index, time, current value and raw count. The current value
    // reads 98 once the count reaches 316.
    EXPECT_EQ(realloc->points, (std::vector<HistoryPoint>{{0, at(2026, 11, 1), 100, 300},
                                                          {1, at(2026, 11, 30), 100, 300},
                                                          {2, at(2026, 12, 13), 98, 316}}));
    EXPECT_FALSE(history->find("1")->failureCount);

    const std::vector<HistorySeries> predicting = predictingSeries(*history);
    // Attribute 1 is left out: only the reallocated, pending and temperature series are kept, in
    // that order.
    ASSERT_EQ(predicting.size(), 3u);
    EXPECT_EQ(predicting[0].label, "Reallocated sectors");
    EXPECT_EQ(predicting[1].label, "Pending sectors");
    EXPECT_EQ(predicting[2].label, "Temperature (\u00B0C)");
    EXPECT_EQ(predicting[2].points[1].raw, 41u);  // the low byte, without the kept maximum
    EXPECT_TRUE(rosePoint(predicting[1], 1));     // pending 0 -> 2
    EXPECT_FALSE(rosePoint(predicting[2], 1));    // a warmer drive is no failure count

    // Only the reallocated count rose between the last two queries, while pending fell from 2 to
    // 0. The date given is that of the earlier query of the pair.
    EXPECT_EQ(
        riseLines(*history),
        std::vector<std::string>{"Reallocated sectors rose from 300 to 316 since 2026-11-30"});
    drive.serialNumber = "OTHER";
    // Another serial names another file, which does not exist, so there is no history.
    EXPECT_FALSE(readSmartHistory(platform, folder, drive));
}

LoggedQuery query(std::string when, std::vector<LoggedAttribute> attributes) {
    return {std::move(when), std::move(attributes)};
}

TEST(SmartHistoryRises, OnlyAFailureCountThatRoseBetweenTheLastTwoQueries) {
    // Each case builds a history in memory and lists its rise lines. A fall, a rise before the
    // last pair, an attribute absent from the previous query, or a rise in a non-failure attribute
    // gives no line. Queries are put in time order first: 12-01 with 0, 12-02 with 1, and 12-03
    // with 4 gives "from 1 to 4 since 2026-12-02". Times that name no date, such as December 32 or
    // 24:00, are dropped, so 12-03 is compared with 12-01.
    const struct {
        const char* name;
        std::vector<LoggedQuery> log;
        std::vector<std::string> lines;
    } cases[] = {
        {"one query", {query("2026-12-01 10:00:00", {{5, 100, 8}})}, {}},
        {"rose before, steady since",
         {query("2026-12-01 10:00:00", {{5, 100, 0}}), query("2026-12-02 10:00:00", {{5, 100, 8}}),
          query("2026-12-03 10:00:00", {{5, 100, 8}})},
         {}},
        {"fell",
         {query("2026-12-01 10:00:00", {{197, 100, 8}}),
          query("2026-12-02 10:00:00", {{197, 100, 0}})},
         {}},
        {"missing at the query before",
         {query("2026-12-01 10:00:00", {{5, 100, 0}}), query("2026-12-02 10:00:00", {{1, 100, 0}}),
          query("2026-12-03 10:00:00", {{5, 100, 8}})},
         {}},
        {"temperature and other attributes rise unremarked",
         {query("2026-12-01 10:00:00", {{9, 100, 10}, {194, 40, 35}}),
          query("2026-12-02 10:00:00", {{9, 100, 11}, {194, 40, 45}})},
         {}},
        {"several counts, in the legend's order",
         {query("2026-12-01 23:59:59", {{5, 100, 1}, {187, 100, 0}, {197, 100, 0}, {199, 200, 7}}),
          query("2026-12-02 00:00:00", {{5, 100, 2}, {187, 100, 3}, {197, 100, 1}, {199, 200, 9}})},
         {"Reallocated sectors rose from 1 to 2 since 2026-12-01",
          "Pending sectors rose from 0 to 1 since 2026-12-01",
          "Reported uncorrectable errors rose from 0 to 3 since 2026-12-01",
          "Interface CRC errors rose from 7 to 9 since 2026-12-01"}},
        {"the log's lines out of time order",
         {query("2026-12-03 10:00:00", {{198, 100, 4}}),
          query("2026-12-01 10:00:00", {{198, 100, 0}}),
          query("2026-12-02 10:00:00", {{198, 100, 1}})},
         {"Uncorrectable sectors rose from 1 to 4 since 2026-12-02"}},
        {"a time that names no date is left out",
         {query("2026-12-01 10:00:00", {{196, 100, 1}}),
          query("2026-12-32 10:00:00", {{196, 100, 0}}),
          query("2026-12-02 24:00:00", {{196, 100, 0}}),
          query("2026-12-03 10:00:00", {{196, 100, 2}})},
         {"Reallocation events rose from 1 to 2 since 2026-12-01"}},
    };
    for (const auto& c : cases) EXPECT_EQ(riseLines(buildSmartHistory(c.log)), c.lines) << c.name;
}

// When 194 and 190 both appear, only 194 makes the temperature series, and its raw value is cut to
// the low bits: (50 << 16) | 38 gives 38. When 194 is absent, 190 is used.
TEST(SmartHistoryPredicting, TemperatureFrom194ElseFrom190) {
    const SmartHistory both = buildSmartHistory(
        {query("2026-12-01 10:00:00", {{190, 60, 40}, {194, 38, (uint64_t{50} << 16) | 38}})});
    ASSERT_EQ(predictingSeries(both).size(), 1u);
    EXPECT_EQ(predictingSeries(both)[0].key, "194");
    EXPECT_EQ(predictingSeries(both)[0].points[0].raw, 38u);
    const SmartHistory airflow =
        buildSmartHistory({query("2026-12-01 10:00:00", {{1, 100, 0}, {190, 60, 40}})});
    ASSERT_EQ(predictingSeries(airflow).size(), 1u);
    EXPECT_EQ(predictingSeries(airflow)[0].key, "190");
}

}  // namespace
}  // namespace sectorama
