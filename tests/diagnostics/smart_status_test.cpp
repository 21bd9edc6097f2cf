// SPDX-License-Identifier: GPL-3.0-or-later
// The status of a disk as both front ends get it, on virtual machines whose recorded replies
// move between queries: evaluation, history per disk number, attribute log and size.
#include <gtest/gtest.h>

#include "device/size_text.h"
#include "diagnostics/smart_status.h"
#include "diagnostics/smart_texts.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using namespace std::chrono;

// Every query is dated from this day plus whole days, so each log line's time stamp is known in
// advance.
constexpr sys_seconds kFirstDay{sys_days{year{2024} / 1 / 1}};

// The sample drive with entry `index` given another value and raw count.
test::Recording movedRecording(std::size_t index, uint8_t value, uint64_t raw) {
    std::vector<AttributeEntry> attributes = test::sampleAttributes();
    attributes[index].value = value;
    attributes[index].raw = raw;
    // Only the attribute sector is replaced. Identity and thresholds stay the sample's, so it is
    // the same drive with the same log file.
    test::Recording r = test::sampleRecording();
    r.data = test::attributeSector(attributes);
    return r;
}

class SmartStatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::writeRecording(temp_ / "rec/first.blob", test::sampleRecording());
        // Entry 3 of the sample table holds attribute 5. Its value drops from 100 to 98 and its
        // raw count becomes 300.
        test::writeRecording(temp_ / "rec/moved.blob",
                             movedRecording(3, 98, 300));  // entry 3: attribute 5
        test::MachineBuilder machine(temp_.path());
        // Disk 0 answers its queries with these recordings in the order listed. Disk 1, added
        // below with no "smart" setting, gives the no-data case.
        machine.addDisk(0, 16065 * 4, {},
                        {{"smart", "rec/first.blob, rec/moved.blob, rec/first.blob"}});
        machine.addDisk(1, 16065 * 2);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(temp_.path().string());
        // An ASSERT failure in SetUp stops the setup, so the test fails instead of using a null
        // platform_.
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform_ = std::move(loaded.platform);
    }
    SmartStatus query(int disk, sys_seconds when = kFirstDay) {
        return querySmartStatus(*platform_, messages_, disk, when);
    }
    // Collects the rows' statuses in table order. It dereferences evaluation, so it is only for
    // queries that produced one.
    std::vector<AttributeStatus> statuses(const SmartStatus& s) {
        std::vector<AttributeStatus> out;
        for (const AttributeRow& row : s.evaluation->rows) out.push_back(row.status);
        return out;
    }

    // temp_ is declared before platform_, and members are destroyed in reverse order. The platform
    // is therefore gone before the directory it reads is removed.
    test::TempDir temp_;
    std::unique_ptr<Platform> platform_;
    test::ScriptedMessages messages_;
};

TEST_F(SmartStatusTest, ValuesThatMoveBetweenQueriesAreChangedOnceAndTheCountFollowsTheRawValue) {
    // The disk number has no history yet, so the first evaluation comes back as a Warning.
    const SmartStatus first = query(0, kFirstDay);
    ASSERT_TRUE(first.evaluation);
    EXPECT_EQ(first.evaluation->notification, Notification::Warning);
    EXPECT_EQ(first.evaluation->reallocatedSectors, 0u);
    EXPECT_EQ(first.evaluation->temperatureCelsius, 38);
    EXPECT_EQ(first.query.identify.identity->model, "ST3500418AS" + std::string(29, ' '));

    // On the second day only row 3 (attribute 5, 100 to 98) is Changed among the 22 rows. The
    // reallocated count then follows the raw value, 300, not the normalised value.
    const SmartStatus second = query(0, kFirstDay + days{1});
    std::vector<AttributeStatus> expected(22, AttributeStatus::Ok);
    expected[3] = AttributeStatus::Changed;
    EXPECT_EQ(statuses(second), expected);
    EXPECT_EQ(second.evaluation->notification, Notification::Warning);
    EXPECT_EQ(second.evaluation->reallocatedSectors, 300u);

    // Going back from 98 to 100 counts as Changed once more. The fourth query sees nothing new, so
    // every row is Ok and so is the notification.
    const SmartStatus third = query(0, kFirstDay + days{2});
    EXPECT_EQ(statuses(third)[3], AttributeStatus::Changed);  // back from 98 to 100
    const SmartStatus fourth = query(0, kFirstDay + days{3});
    EXPECT_EQ(statuses(fourth), std::vector<AttributeStatus>(22, AttributeStatus::Ok));
    EXPECT_EQ(fourth.evaluation->notification, Notification::Ok);
    // Warnings from moved values open no message box.
    EXPECT_TRUE(messages_.shown.empty());

    // The disk number's history keeps the last value seen for attribute 5, which is 100.
    EXPECT_EQ(platform_->settings().load(historyKeyPath(0), "5"), "100");
    EXPECT_EQ(fourth.totalSectors, 16065 * 4);
    // The size text is the sector count times 512 bytes.
    EXPECT_EQ(fourth.sizeText, sizeText(int64_t{16065} * 4 * 512));
}

TEST_F(SmartStatusTest, EveryQueryGoesToTheDrivesAttributeLog) {
    // Three queries, dated the first day plus 0, 1 and 2 days, are each logged.
    for (int d = 0; d < 3; ++d) EXPECT_TRUE(query(0, kFirstDay + days{d}).logged);
    // The log file is named after the drive's model and serial, not after the disk number.
    const std::string log = test::readText(temp_ / "smart/ST3500418AS-5VM1ABCD.ata.csv");
    std::vector<std::string> lines;
    // Splits at each '\n'. Text after the last newline is dropped, so exactly three complete lines
    // are expected.
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(log.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 3u);
    // A line is the time stamp, then "id;value;raw;" per attribute, each preceded by a tab. The
    // second query's line shows attribute 5 at 98 with raw 300.
    EXPECT_TRUE(lines[1].starts_with(
        "2024-01-02 00:00:00;\t1;117;158512904;\t3;96;0;\t4;100;1087;\t5;98;300;\t"))
        << lines[1];
    EXPECT_TRUE(lines[2].find("\t5;100;0;\t") != std::string::npos) << lines[2];
}

TEST_F(SmartStatusTest, ADiskWithoutDataGetsItsSizeAndSaysSo) {
    const SmartStatus none = query(1);
    EXPECT_EQ(none.query.end, SmartQueryEnd::NoVersion);
    EXPECT_EQ(none.verdict(), SmartVerdict::NoData);
    EXPECT_EQ(none.badge(), std::nullopt);
    EXPECT_EQ(statusMessage(none), "no S.M.A.R.T. data");
    EXPECT_FALSE(none.evaluation);
    EXPECT_FALSE(none.logged);
    EXPECT_EQ(none.totalSectors, 16065 * 2);
    // A disk without data leaves no history entry and creates no log folder.
    EXPECT_EQ(platform_->settings().load(historyKeyPath(1), "5"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "smart"));
}

// A table that fails its checksum is refused: the drive earns no badge, and a refused attribute
// table is neither remembered nor logged. A refused threshold table still shows the values.
TEST_F(SmartStatusTest, ARefusedTableLeavesTheDriveWithoutAVerdict) {
    const struct {
        const char* name;
        bool attributesRefused;
    } cases[] = {{"attribute table", true}, {"threshold table", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory and machine, so one case's history or log cannot reach
        // the other.
        test::TempDir dir;
        test::Recording r = test::sampleRecording();
        if (c.attributesRefused) {
            // Only the attribute sector is corrupted. The else branch corrupts only the threshold
            // sector.
            r.data = test::withBadChecksum(*r.data);
        } else {
            r.thresholds = test::withBadChecksum(*r.thresholds);
        }
        test::writeRecording(dir / "rec.blob", r);
        test::MachineBuilder machine(dir.path());
        machine.addDisk(0, 2048, {}, {{"smart", "rec.blob"}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        const SmartStatus s = querySmartStatus(*loaded.platform, messages_, 0, kFirstDay);
        EXPECT_EQ(s.verdict(), SmartVerdict::Unvalidated);
        EXPECT_EQ(s.badge(), std::nullopt);
        EXPECT_EQ(statusMessage(s),
                  "The drive's S.M.A.R.T. data could not be validated (checksum)");
        // A refused threshold table still yields an evaluation and a log line. A refused attribute
        // table yields neither.
        EXPECT_EQ(s.evaluation.has_value(), !c.attributesRefused);
        EXPECT_EQ(s.logged, !c.attributesRefused);
        EXPECT_EQ(loaded.platform->settings().load(historyKeyPath(0), "5").has_value(),
                  !c.attributesRefused);
    }
    // The cases used their own machines, so the fixture's machine is untouched: disk 0 is still
    // evaluated and disk 1 still has no data.
    EXPECT_EQ(query(0).verdict(), SmartVerdict::Evaluated);
    EXPECT_EQ(query(1).verdict(), SmartVerdict::NoData);
}

// The sectors a surface test takes from here are the disk's own, not the whole cylinders of the
// geometry shown: a disk rarely ends on a cylinder.
TEST_F(SmartStatusTest, SectorsAndSizeAreTheDisksRealCapacity) {
    test::MachineBuilder machine(temp_ / "odd");
    // Adding 1000 makes the count no whole multiple of 16065, so any rounding to whole multiples
    // would show in the total and the size.
    machine.addDisk(0, 16065 * 2 + 1000);
    machine.write();
    VirtualLoad odd = loadVirtualMachine((temp_ / "odd").string());
    ASSERT_TRUE(odd.platform) << odd.error;
    const SmartStatus s = querySmartStatus(*odd.platform, messages_, 0, kFirstDay);
    EXPECT_EQ(s.totalSectors, 16065 * 2 + 1000);
    EXPECT_EQ(s.sizeText, sizeText(int64_t{16065 * 2 + 1000} * 512));
}

TEST_F(SmartStatusTest, TheHistoryBelongsToTheDiskNumber) {
    // This query writes disk 0's history into the fixture's registry.
    query(0);
    // Disk 1 gets the same drive's replies: its own number has no history, so all is changed.
    test::MachineBuilder machine(temp_ / "moved");
    test::writeRecording(temp_ / "moved/rec.blob", test::sampleRecording());
    machine.addDisk(0, 2048);
    machine.addDisk(1, 2048, {}, {{"smart", "rec.blob"}});
    machine.write();
    // Copying the registry brings disk 0's history into a machine where disk 1 gives the same
    // replies. The Warning shows the history is found by disk number, not by drive.
    std::filesystem::copy_file(temp_ / "registry.ini", temp_ / "moved/registry.ini");
    VirtualLoad moved = loadVirtualMachine((temp_ / "moved").string());
    ASSERT_TRUE(moved.platform) << moved.error;
    const SmartStatus s = querySmartStatus(*moved.platform, messages_, 1, kFirstDay);
    EXPECT_EQ(s.evaluation->notification, Notification::Warning);
}

}  // namespace
}  // namespace sectorama
