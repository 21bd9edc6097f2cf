// SPDX-License-Identifier: GPL-3.0-or-later
// The window's S.M.A.R.T. queries: a query whose drive hangs is waited for off the caller's
// thread, which idles meanwhile; a query asked from that idling waits its turn at the devices; the
// disk list's text chooses the disk.
#include <gtest/gtest.h>

#include "diagnostics/smart_queries.h"
#include "platform/virtual/virtual_platform.h"
#include "support/forwarding_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/smart_doubles.h"
#include "support/smart_machine.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

constexpr std::chrono::sys_seconds kDay{std::chrono::sys_days{std::chrono::year{2024} / 1 / 1}};

// Disks 0 and 1, the sample drive each, whose S.M.A.R.T. commands wait at a gate each.
class SmartQueriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::MachineBuilder machine(temp_.path());
        test::addSmartDisk(machine, 0, {test::sampleRecording()});
        test::addSmartDisk(machine, 1, {test::sampleRecording()});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(temp_.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        inner_ = std::move(loaded.platform);
        platform_ = std::make_unique<test::ForwardingPlatform>(*inner_);
        test::holdSmartChannels(
            *platform_, *inner_,
            {{R"(\\.\PhysicalDrive0)", held_[0]}, {R"(\\.\PhysicalDrive1)", held_[1]}});
        queries_ = std::make_unique<SmartQueries>(*platform_, messages_, [this] { onIdle_(); });
    }

    test::TempDir temp_;
    std::unique_ptr<Platform> inner_;
    std::unique_ptr<test::ForwardingPlatform> platform_;
    std::shared_ptr<test::Gate> held_[2] = {std::make_shared<test::Gate>(),
                                            std::make_shared<test::Gate>()};
    test::ScriptedMessages messages_;
    std::function<void()> onIdle_ = [] {};
    std::unique_ptr<SmartQueries> queries_;
};

void expectSampleDrive(const SmartStatus& status) {
    ASSERT_TRUE(status.evaluation);
    EXPECT_EQ(status.evaluation->temperatureCelsius, 38);
    EXPECT_EQ(status.totalSectors, 2048);
}

TEST_F(SmartQueriesTest, AQueryWhoseDriveHangsLetsTheCallerIdleUntilItAnswers) {
    int idlesWhileHeld = 0;
    onIdle_ = [&] {
        if (held_[0]->waiting() && ++idlesWhileHeld == 3) held_[0]->release();
    };
    const SmartStatus status = queries_->query(0, kDay);
    EXPECT_FALSE(held_[0]->expired()) << "the query hung on the caller's thread";
    EXPECT_EQ(idlesWhileHeld, 3);
    expectSampleDrive(status);
}

// A click served while disk 0's query hangs asks for disk 1: disk 1's drive is not asked before
// disk 0's query is done, and both answer.
TEST_F(SmartQueriesTest, AQueryAskedWhileAnotherWaitsWaitsItsTurn) {
    std::optional<SmartStatus> second;
    bool asked = false;
    bool bothAtTheirDrives = false;
    int idlesOfTheSecond = 0;
    onIdle_ = [&] {
        if (held_[0]->waiting() && held_[1]->waiting()) bothAtTheirDrives = true;
        if (!asked) {
            if (!held_[0]->waiting()) return;
            asked = true;
            second = queries_->query(1, kDay);
            return;
        }
        if (second) return;
        if (++idlesOfTheSecond == 5) held_[0]->release();
        if (held_[1]->waiting()) held_[1]->release();
    };
    const SmartStatus first = queries_->query(0, kDay);
    EXPECT_FALSE(bothAtTheirDrives);
    EXPECT_GE(idlesOfTheSecond, 5);
    EXPECT_FALSE(held_[0]->expired());
    EXPECT_FALSE(held_[1]->expired()) << "disk 1's drive was never asked";
    expectSampleDrive(first);
    ASSERT_TRUE(second);
    expectSampleDrive(*second);
}

TEST_F(SmartQueriesTest, TheDiskListsTextChoosesTheDisk) {
    for (const auto& gate : held_) gate->release();
    EXPECT_FALSE(queries_->query("", kDay));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, "Please select a physical disk first!");
    EXPECT_EQ(messages_.shown[0].icon, MsgIcon::Warning);

    const std::optional<SmartStatus> zero = queries_->query("0", kDay);
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->evaluation);
    for (const char* noDisk : {"x", "00", "-1"}) {
        const std::optional<SmartStatus> none = queries_->query(noDisk, kDay);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->query.end, SmartQueryEnd::NotOpened) << noDisk;
        EXPECT_EQ(none->totalSectors, 0);
    }
}

}  // namespace
}  // namespace sectorama
