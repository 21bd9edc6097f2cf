// SPDX-License-Identifier: GPL-3.0-or-later
// Judging the attribute table: thresholds, the previous values of the disk number, the
// notification the last changed or critical attribute leaves, the message boxes, and the values
// taken from the raw counts.
#include <gtest/gtest.h>

#include <map>

#include "diagnostics/attribute_evaluation.h"
#include "diagnostics/smart_texts.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// An in-memory history keyed by attribute ID. An ID never remembered reads as an empty string, the
// same as having no earlier value.
class MemoryHistory final : public AttributeHistory {
  public:
    std::map<uint8_t, std::string> values;
    std::string lastValue(uint8_t id) override {
        // The value is looked up with contains before operator[], so a read never inserts an
        // entry.
        return values.contains(id) ? values[id] : std::string();
    }
    void remember(uint8_t id, std::string_view value) override { values[id] = std::string(value); }
};

// Copies the entries to the front of a zeroed fixed-size table, leaving the rest as zeros. The
// copy has no bound check, so there must not be more entries than the table has places.
AttributeTable tableOf(const std::vector<AttributeEntry>& entries) {
    AttributeTable table{};
    std::copy(entries.begin(), entries.end(), table.begin());
    return table;
}

// Builds a threshold table the same way, with zeros after the given entries and the same limit on
// the number of entries.
ThresholdTable thresholdsOf(const std::vector<ThresholdEntry>& entries) {
    ThresholdTable table{};
    std::copy(entries.begin(), entries.end(), table.begin());
    return table;
}

// Gives the statuses in row order, so a whole evaluation can be compared in one check.
std::vector<AttributeStatus> statusesOf(const AttributeEvaluation& e) {
    std::vector<AttributeStatus> out;
    for (const AttributeRow& row : e.rows) out.push_back(row.status);
    return out;
}

// The first query finds an empty history, so every row is Changed, and each current value is
// remembered. The second query, with the same tables, matches every remembered value, so every row
// is Ok.
TEST(AttributeEvaluation, AFirstQueryShowsEveryAttributeChangedAndTheNextOneOk) {
    const AttributeTable attributes = tableOf(test::sampleAttributes());
    const ThresholdTable thresholds = thresholdsOf(test::sampleThresholds());
    MemoryHistory history;
    test::ScriptedMessages messages;

    const AttributeEvaluation first = evaluateAttributes(attributes, thresholds, history, messages);
    ASSERT_EQ(first.rows.size(), 22u);
    EXPECT_EQ(statusesOf(first), std::vector<AttributeStatus>(22, AttributeStatus::Changed));
    EXPECT_EQ(first.notification, Notification::Warning);
    EXPECT_EQ(history.values.at(194), "38");

    const AttributeEvaluation second =
        evaluateAttributes(attributes, thresholds, history, messages);
    EXPECT_EQ(statusesOf(second), std::vector<AttributeStatus>(22, AttributeStatus::Ok));
    EXPECT_EQ(second.notification, Notification::Ok);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(AttributeEvaluation, StatusFromThresholdAndRememberedValue) {
    struct Case {
        uint8_t value;
        std::optional<uint8_t> threshold;  // nullopt: no threshold entry
        std::string remembered;
        AttributeStatus expected;
    };
    // An attribute is Critical when its value is at or below its threshold, so a threshold of 0
    // catches only 0. Values are compared with the remembered text as strings, so "0100" counts as
    // a change from 100.
    const Case cases[] = {
        {100, 36, "100", AttributeStatus::Ok},
        {100, 36, "99", AttributeStatus::Changed},
        {100, 36, "", AttributeStatus::Changed},
        {100, 36, "0100", AttributeStatus::Changed},  // compared as text
        {36, 36, "36", AttributeStatus::Critical},    // equal to the threshold
        {35, 36, "35", AttributeStatus::Critical},
        {1, 0, "1", AttributeStatus::Ok},  // a threshold of 0 only catches 0
        {0, 0, "0", AttributeStatus::Critical},
        {0, std::nullopt, "0", AttributeStatus::Ok},  // no threshold: never critical
        {0, std::nullopt, "", AttributeStatus::Changed},
    };
    for (const Case& c : cases) {
        MemoryHistory history;
        // Every case uses attribute 7. In the cases without a threshold, the table holds only an
        // entry for ID 8, which the lookup must not use.
        history.values[7] = c.remembered;
        test::ScriptedMessages messages;
        const std::vector<ThresholdEntry> thresholds =
            c.threshold ? std::vector<ThresholdEntry>{{7, *c.threshold}}
                        : std::vector<ThresholdEntry>{{8, 200}};
        const AttributeEvaluation e =
            evaluateAttributes(tableOf({{7, 0x000F, c.value, c.value, 0}}),
                               thresholdsOf(thresholds), history, messages);
        ASSERT_EQ(e.rows.size(), 1u);
        EXPECT_EQ(e.rows[0].status, c.expected)
            << int(c.value) << " / " << (c.threshold ? int(*c.threshold) : -1) << " / '"
            << c.remembered << "'";
        EXPECT_EQ(e.rows[0].threshold, c.threshold);
        // Even a Critical row stores its current value for the next query.
        EXPECT_EQ(history.values[7], std::to_string(c.value));  // remembered whatever the status
    }
}

// Attribute 2 has no threshold entry. If it took attribute 1's threshold of 20, its value of 15
// would be Critical. Instead, it is only Changed and its threshold column is empty.
TEST(AttributeEvaluation, AnAttributeWithoutThresholdEntryTakesNoThresholdFromItsNeighbour) {
    MemoryHistory history;
    test::ScriptedMessages messages;
    const AttributeEvaluation e =
        evaluateAttributes(tableOf({{1, 0x000F, 10, 10, 0}, {2, 0x0005, 15, 15, 0}}),
                           thresholdsOf({{1, 20}}), history, messages);
    ASSERT_EQ(e.rows.size(), 2u);
    EXPECT_EQ(e.rows[0].status, AttributeStatus::Critical);
    EXPECT_EQ(e.rows[1].threshold, std::nullopt);
    EXPECT_EQ(e.rows[1].status, AttributeStatus::Changed);
    EXPECT_EQ(attributeColumns(e.rows[1])[5], "");
}

TEST(AttributeEvaluation, ThresholdEntriesWithIdZeroNeverMatch) {
    // Entries with ID 0 are skipped. When an ID appears twice, the first entry wins, so ID 5 gets
    // 36, not 50. Looking up ID 0 finds nothing.
    EXPECT_EQ(thresholdOf(5, thresholdsOf({{0, 90}, {5, 36}, {5, 50}})), 36);
    EXPECT_EQ(thresholdOf(0, thresholdsOf({{0, 90}})), std::nullopt);
}

TEST(AttributeEvaluation, CriticalAttributesGiveOneMessageBoxEachInTableOrderNamedOnly) {
    MemoryHistory history;
    test::ScriptedMessages messages;
    // Three attributes are Critical: 5 (30 ≤ 36), 201 (1 ≤ 10) and 197 (0 ≤ 0). Attribute 9 (89 >
    // 0) is only Changed, because the history is empty.
    const AttributeEvaluation e =
        evaluateAttributes(tableOf({{5, 0x0033, 30, 30, 300},
                                    {201, 0x0003, 1, 1, 0},
                                    {197, 0x0012, 0, 0, 9},
                                    {9, 0x0032, 89, 89, 1}}),
                           thresholdsOf({{5, 36}, {201, 10}, {197, 0}, {9, 0}}), history, messages);
    EXPECT_EQ(statusesOf(e), (std::vector{AttributeStatus::Critical, AttributeStatus::Critical,
                                          AttributeStatus::Critical, AttributeStatus::Changed}));
    ASSERT_EQ(messages.shown.size(), 2u);  // ID 201 has no name and no message box
    EXPECT_EQ(
        messages.shown[0].text,
        "REALLOC_SECTOR_COUNT attribute is below threshold!\r\nImmediate action is required!");
    EXPECT_EQ(messages.shown[1].text,
              "CURRENT_PENDING_SECTOR_COUNT attribute is below threshold!\r\nImmediate action is "
              "required!");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.shown[0].title, "Sectorama");
    EXPECT_EQ(attributeColumns(e.rows[1])[2], "Unknown Attribute");
    // The changed attribute after the critical ones decides the notification.
    EXPECT_EQ(e.notification, Notification::Warning);
}

TEST(AttributeEvaluation, TheLastCriticalOrChangedAttributeDecidesTheNotification) {
    MemoryHistory history;
    history.values = {{1, "100"}, {2, "100"}, {3, "100"}};
    test::ScriptedMessages messages;
    // Attribute 1 is Changed (99 against "100"). Attribute 2 is Critical (5 ≤ 10). Attribute 3 is
    // Ok (100 equals "100").
    const AttributeEvaluation e =
        evaluateAttributes(tableOf({{1, 0, 99, 99, 0}, {2, 0, 5, 5, 0}, {3, 0, 100, 100, 0}}),
                           thresholdsOf({{2, 10}}), history, messages);
    EXPECT_EQ(e.notification, Notification::Critical);  // the OK attribute after it changes nothing
}

TEST(AttributeEvaluation, CountsTakeTheWholeRawValueAndTheTemperatureItsLowByte) {
    MemoryHistory history;
    test::ScriptedMessages messages;
    // The counts for 5 and 197 are taken from the whole raw value, and 70000 does not fit in 16
    // bits. For 194, only the low byte of 0x0012'0000'0029 is used, and 0x29 is 41. No thresholds
    // are given here.
    const AttributeEvaluation e =
        evaluateAttributes(tableOf({{5, 0x0033, 100, 100, 300},
                                    {197, 0x0012, 100, 100, 70000},
                                    {194, 0x0022, 41, 50, 0x0012'0000'0029}}),
                           {}, history, messages);
    EXPECT_EQ(e.reallocatedSectors, 300u);
    EXPECT_EQ(e.pendingSectors, 70000u);
    EXPECT_EQ(e.temperatureCelsius, 41);
    EXPECT_EQ(temperatureText(*e.temperatureCelsius), "41 \u00B0C");
}

TEST(AttributeEvaluation, AnUnreadTableGivesNoRowsAndLeavesTheGreenBadge) {
    MemoryHistory history;
    test::ScriptedMessages messages;
    // In zeroed tables every entry has ID 0, so there are no rows and nothing is remembered. The
    // notification stays Ok and there is no temperature.
    const AttributeEvaluation e = evaluateAttributes({}, {}, history, messages);
    EXPECT_TRUE(e.rows.empty());
    EXPECT_EQ(e.notification, Notification::Ok);
    EXPECT_EQ(e.temperatureCelsius, std::nullopt);
    EXPECT_TRUE(history.values.empty());
}

TEST(AttributeHistoryKey, TheFirstQueryOfADiskNumberCreatesItsKey) {
    test::TempDir temp;
    test::MachineBuilder machine(temp.path());
    machine.addDisk(0, 2048);
    machine.write();
    VirtualLoad loaded = loadVirtualMachine(temp.path().string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    Platform& platform = *loaded.platform;
    // This history stores values for disk number 3 in the platform's settings, under that disk's
    // key.
    RegistryHistory history(platform, 3);
    test::ScriptedMessages messages;
    evaluateAttributes(tableOf({{194, 0x0022, 38, 45, 38}, {9, 0x0032, 89, 89, 9898}}), {}, history,
                       messages);

    EXPECT_EQ(historyKeyPath(3), R"(SOFTWARE\Quillfen\Sectorama\attributes\Drv3)");
    // What is stored is each row's value field, not its raw count: attribute 9 stores "89", not
    // 9898.
    EXPECT_EQ(platform.settings().load(R"(SOFTWARE\Quillfen\Sectorama\attributes\Drv3)", "194"),
              "38");
    EXPECT_EQ(platform.settings().load(R"(SOFTWARE\Quillfen\Sectorama\attributes\Drv3)", "9"),
              "89");
    // The key of another disk number is left untouched.
    EXPECT_EQ(platform.settings().load(R"(SOFTWARE\Quillfen\Sectorama\attributes\Drv0)", "194"),
              std::nullopt);
}

TEST(SmartTexts, RowColumnsWarrantyAndBadges) {
    // A row's threshold and status are shown in the columns, after the entry's ID, name and two
    // values. Flags 0x0003 show "yes" in the last column, while 0x0002, which differs only in bit
    // 0, shows it empty.
    const AttributeRow warranted{{1, 0x0003, 117, 99, 5}, 6, AttributeStatus::Ok};
    EXPECT_EQ(
        attributeColumns(warranted),
        (std::array<std::string, 8>{"", "1", "READ_ERROR_RATE", "117", "99", "6", "OK", "yes"}));
    const AttributeRow notWarranted{{231, 0x0002, 7, 0, 0}, 0, AttributeStatus::Critical};
    EXPECT_EQ(
        attributeColumns(notWarranted),
        (std::array<std::string, 8>{"", "231", "TEMPERATUREII", "7", "0", "0", "Critical!", ""}));
    // Each status maps to its picture index, from 1 for Ok to 3 for Critical.
    EXPECT_EQ(statusPicture(AttributeStatus::Ok), 1);
    EXPECT_EQ(statusPicture(AttributeStatus::Changed), 2);
    EXPECT_EQ(statusPicture(AttributeStatus::Critical), 3);

    struct BadgeCase {
        Notification n;
        const char* name;
        const char* caption;
        Rgb ground;
        const char* message;
    };
    // Each notification has its own badge name, caption, background colour and status message.
    const BadgeCase badges[] = {
        {Notification::Ok, "lblok", "ok", {0, 192, 0}, "No news is good news ..."},
        {Notification::Warning,
         "lblwarn",
         "@",
         {255, 128, 0},
         "Info: One or more attribute changes detected ..."},
        {Notification::Critical,
         "lblbad",
         "!",
         {255, 0, 0},
         "Critical: One or more attributes are below threshold!"},
    };
    for (const BadgeCase& b : badges) {
        EXPECT_EQ(badgeOf(b.n).objectName, b.name);
        EXPECT_EQ(badgeOf(b.n).caption, b.caption);
        EXPECT_EQ(badgeOf(b.n).ground, b.ground);
        EXPECT_EQ(notificationMessage(b.n), b.message);
    }
}

}  // namespace
}  // namespace sectorama
