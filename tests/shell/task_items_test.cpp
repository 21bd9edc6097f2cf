// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/task_items.h"

#include <gtest/gtest.h>

namespace sectorama {
namespace {

// The prefix "Quick Test Drive" is 16 characters and "Status Drive" is 12. After the prefix one
// character is skipped, and the disk text runs to the end or to a line break. So "Status Drivex7"
// gives "7", and the lines after a newline are ignored.
TEST(TaskItems, AClickIsToldApartByTheItemsTextAndNamesTheDiskThatFollowsItsPrefix) {
    const struct {
        const char* text;
        std::optional<TaskActionKind> kind;
        Panel panel;
        const char* diskText;
    } cases[] = {
        {"Copy Disk to Disk", TaskActionKind::ShowPanel, Panel::DiskCopy, ""},
        {"Disk Diagnostics", TaskActionKind::ShowDiagnostics, Panel::None, ""},
        {"Online Help File", TaskActionKind::OpenHelp, Panel::None, ""},
        {"Quick Test Drive 0", TaskActionKind::QuickTest, Panel::None, "0"},
        {"Quick Test Drive 12", TaskActionKind::QuickTest, Panel::None, "12"},
        {"Status Drive 12", TaskActionKind::DriveStatus, Panel::None, "12"},
        {"Status Drive 3\nReallocated sectors rose from 300 to 316 since 2026-11-30",
         TaskActionKind::DriveStatus, Panel::None, "3"},
        // The first 16 and 12 characters decide, as the items are compared.
        {"Quick Test Drive", TaskActionKind::QuickTest, Panel::None, ""},
        {"Status Drivex7", TaskActionKind::DriveStatus, Panel::None, "7"},
        {"Temp Drive 0 38 \u00B0C", std::nullopt, Panel::None, ""},
        {"Temp Drive 1 ", std::nullopt, Panel::None, ""},
        {"Copy Disk to Disk ", std::nullopt, Panel::None, ""},
        {"Status Driv", std::nullopt, Panel::None, ""},
    };
    for (const auto& c : cases) {
        const std::optional<TaskClick> click = taskClick(c.text);
        ASSERT_EQ(click.has_value(), c.kind.has_value()) << c.text;
        if (!click) continue;
        EXPECT_EQ(click->action.kind, *c.kind) << c.text;
        EXPECT_EQ(click->action.panel, c.panel) << c.text;
        EXPECT_EQ(click->diskText, c.diskText) << c.text;
    }
}

// A status item puts each notification line after the header, separated by line breaks. An empty
// list gives the bare header.
TEST(TaskItems, DiskItemsCarryTheDiskNumberAndTheStatusLight) {
    EXPECT_EQ(quickTestItemText(12), "Quick Test Drive 12");
    EXPECT_EQ(statusItemText(3), "Status Drive 3");
    EXPECT_EQ(statusItemText(3, {}), "Status Drive 3");
    EXPECT_EQ(statusItemText(0, {"Pending sectors rose from 0 to 2 since 2026-12-01",
                                 "Interface CRC errors rose from 7 to 9 since 2026-12-01"}),
              "Status Drive 0\nPending sectors rose from 0 to 2 since 2026-12-01\n"
              "Interface CRC errors rose from 7 to 9 since 2026-12-01");
    EXPECT_EQ(temperatureItemText(0, "38 \u00B0C"), "Temp Drive 0 38 \u00B0C");
    EXPECT_EQ(temperatureItemText(1, ""), "Temp Drive 1 ");
    // A disk item's position is 7 plus the disk number: disk 0 is 7 and disk 12 is 19.
    EXPECT_EQ(diskItemPosition(0), 7);
    EXPECT_EQ(diskItemPosition(12), 19);
    EXPECT_EQ(statusItemPicture(Notification::Ok), 11);
    EXPECT_EQ(statusItemPicture(Notification::Warning), 10);
    EXPECT_EQ(statusItemPicture(Notification::Critical), 12);
    // Without a notification the status item gets no picture.
    EXPECT_EQ(statusItemPicture(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace sectorama
