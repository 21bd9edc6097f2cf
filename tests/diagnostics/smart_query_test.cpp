// SPDX-License-Identifier: GPL-3.0-or-later
// The query sequence: the command blocks it sends, where it ends early, and that the channel is
// closed on every path; the reads that come back empty or with a wrong checksum.
#include <gtest/gtest.h>

#include "diagnostics/smart_commands.h"
#include "diagnostics/smart_query.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/smart_doubles.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::ScriptedSmartTransport;
using test::SmartLog;

// Builds each command's block for disk 258 in the NT family and compares it byte for byte with a
// block put together here. Bytes 0-1 hold the buffer size little-endian, bytes 4-8 the five
// registers from features to cylinder high, byte 9 drive/head, byte 10 the command, and byte 12
// the disk's low byte; every other byte stays zero.
TEST(SmartCommandBlock, RegistersOfEveryCommand) {
    // features, count, number, cyl low, cyl high, command; cBufferSize
    struct Row {
        SmartCommand command;
        std::array<uint8_t, 6> registers;
        uint32_t bufferSize;
    };
    const Row rows[] = {
        {SmartCommand::Enable, {0xD8, 1, 1, 0x4F, 0xC2, 0xB0}, 0},
        {SmartCommand::Identify, {0x00, 1, 1, 0x00, 0x00, 0xEC}, 512},
        {SmartCommand::ReadData, {0xD0, 1, 1, 0x4F, 0xC2, 0xB0}, 512},
        {SmartCommand::ReadThresholds, {0xD1, 1, 1, 0x4F, 0xC2, 0xB0}, 512},
    };
    for (const Row& row : rows) {
        const SmartCommandBlock b = smartCommandBlock(row.command, 258, true);
        SmartCommandBlock expected{};
        // A size of 512 gives bytes 0x00 and 0x02, while Enable's 0 leaves both zero.
        expected[0] = static_cast<uint8_t>(row.bufferSize);
        expected[1] = static_cast<uint8_t>(row.bufferSize >> 8);
        // registers[5] is the command, which goes to byte 10 after the drive/head byte, so only
        // the first five registers are copied here.
        std::copy(row.registers.begin(), row.registers.begin() + 5, expected.begin() + 4);
        expected[9] = 0xA0;
        expected[10] = row.registers[5];
        expected[12] = 2;  // the low 8 bits of 258
        EXPECT_EQ(b, expected) << static_cast<int>(row.command);
    }
}

// In the NT family, drive/head is 0xA0 for every disk. Outside it, odd disks 1 and 3 get 0xB0 and
// even disks get 0xA0, except Enable, which stays 0xA0 for disk 1.
TEST(SmartCommandBlock, DriveHeadAddressesTheSlaveOnlyOutsideTheNtFamilyAndNeverInEnable) {
    struct Case {
        SmartCommand command;
        int disk;
        bool nt;
        uint8_t driveHead;
    };
    const Case cases[] = {
        {SmartCommand::Identify, 1, true, 0xA0},
        {SmartCommand::ReadData, 3, true, 0xA0},
        {SmartCommand::Identify, 0, false, 0xA0},
        {SmartCommand::Identify, 1, false, 0xB0},
        {SmartCommand::ReadData, 1, false, 0xB0},
        {SmartCommand::ReadThresholds, 3, false, 0xB0},
        {SmartCommand::ReadThresholds, 2, false, 0xA0},
        {SmartCommand::Enable, 1, false, 0xA0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(smartCommandBlock(c.command, c.disk, c.nt)[kBlockDriveHead], c.driveHead)
            << static_cast<int>(c.command) << " disk " << c.disk << (c.nt ? " NT" : " legacy");
    }
}

// Each test runs on a virtual machine of two 2048-sector disks whose S.M.A.R.T. open is
// intercepted. The request is recorded, then either openError_ is returned or a scripted transport
// that logs into log_ is handed back.
class SmartQueryTest : public ::testing::Test {
  protected:
    void SetUp() override { load("yes"); }

    void load(const std::string& nt) {
        // Each nt value gets its own folder, so load("no") after SetUp's load("yes") builds a
        // separate machine.
        test::MachineBuilder machine(temp_.path() / nt);
        machine.setMachine("nt", nt);
        machine.addDisk(0, 2048);
        machine.addDisk(1, 2048);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(machine.dir().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        inner_ = std::move(loaded.platform);
        platform_ = std::make_unique<test::ForwardingPlatform>(*inner_);
        // The lambda reads log_, script_ and openError_ only when the device is opened, so a test
        // may change them before each query.
        platform_->onOpenSmart = [this](std::string_view path,
                                        const OpenRequest& request) -> SmartOpenResult {
            openedPath_ = std::string(path);
            openedRequest_ = request;
            // A nonzero openError_ opens nothing, so there is no transport to log or close.
            if (openError_ != 0) return {nullptr, {openError_}};
            auto transport = std::make_unique<ScriptedSmartTransport>(log_);
            script_(*transport);
            return {std::move(transport), {}};
        };
    }

    test::TempDir temp_;
    std::unique_ptr<Platform> inner_;
    std::unique_ptr<test::ForwardingPlatform> platform_;
    std::shared_ptr<SmartLog> log_ = std::make_shared<SmartLog>();
    // The default transport answers Identify, Read Data and Read Thresholds with the sample
    // sectors; a test replaces script_ to leave some of them unanswered.
    std::function<void(ScriptedSmartTransport&)> script_ = [](ScriptedSmartTransport& t) {
        t.sectors[kAtaIdentifyDevice] = test::identifySector(test::sampleIdentity());
        t.sectors[kSmartReadData] = test::attributeSector(test::sampleAttributes());
        t.sectors[kSmartReadThresholds] = test::thresholdSector(test::sampleThresholds());
    };
    int openError_ = 0;
    std::string openedPath_;
    OpenRequest openedRequest_;
};

// Opens disk 1 read-write as an existing device, checks the version, sends Enable, receives three
// sectors and closes.
TEST_F(SmartQueryTest, SendsTheWholeSequenceToThePhysicalDriveAndClosesIt) {
    const SmartQueryResult q = smartQuery(*platform_, 1);
    EXPECT_EQ(openedPath_, R"(\\.\PhysicalDrive1)");
    EXPECT_EQ(openedRequest_.desiredAccess, kGenericRead | kGenericWrite);
    EXPECT_EQ(openedRequest_.creation, kOpenExisting);
    EXPECT_EQ(log_->kinds(),
              (std::vector<std::string>{"version", "send", "receive", "receive", "receive"}));
    const SmartCommandBlock enable = smartCommandBlock(SmartCommand::Enable, 1, true);
    // The Enable block sent is the one smartCommandBlock builds for disk 1 in the NT family.
    EXPECT_EQ(log_->calls[1].block, std::vector<uint8_t>(enable.begin(), enable.end()));
    // Identify is told apart by its command byte, and the two reads by their features byte.
    EXPECT_EQ(log_->calls[2].block[kBlockCommand], kAtaIdentifyDevice);
    EXPECT_EQ(log_->calls[3].block[kBlockFeatures], kSmartReadData);
    EXPECT_EQ(log_->calls[4].block[kBlockFeatures], kSmartReadThresholds);
    EXPECT_TRUE(log_->closed);
    ASSERT_TRUE(q.complete());
    ASSERT_TRUE(q.identify.identity);
    // The firmware text keeps its trailing spaces as they stand in the sector.
    EXPECT_EQ(q.identify.identity->firmware, "CC38    ");
    EXPECT_EQ(q.attributes.read, SmartRead::Ok);
    EXPECT_EQ(q.attributes.table[14].id, 194);
    EXPECT_EQ(q.thresholds.table[3], (ThresholdEntry{5, 36}));
}

// load("no") replaces platform_ with a machine outside the NT family.
TEST_F(SmartQueryTest, OutsideTheNtFamilyTheOlderDriverIsOpenedAndOddDisksAreSlaves) {
    load("no");
    smartQuery(*platform_, 1);
    EXPECT_EQ(openedPath_, R"(\\.\SMARTVSD)");
    // Opened with create-new and no access rights, unlike the physical drive.
    EXPECT_EQ(openedRequest_.creation, kCreateNew);
    EXPECT_EQ(openedRequest_.desiredAccess, 0u);
    ASSERT_EQ(log_->calls.size(), 5u);
    EXPECT_EQ(log_->calls[1].block[kBlockDriveHead], 0xA0);  // ENABLE
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(log_->calls[i].block[kBlockDriveHead], 0xB0);
    // Every block carries disk number 1, Enable included.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(log_->calls[i].block[kBlockDriveNumber], 1);
}

// A failed version check sends nothing, and a failed Enable stops before any receive. The channel
// is closed in both cases.
TEST_F(SmartQueryTest, EndsEarlyWhereTheDiskDoesNotAnswerAndStillClosesIt) {
    struct Case {
        std::function<void(ScriptedSmartTransport&)> script;
        SmartQueryEnd end;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {[](ScriptedSmartTransport& t) { t.versionOk = false; },
         SmartQueryEnd::NoVersion,
         {"version"}},
        {[](ScriptedSmartTransport& t) { t.enableOk = false; },
         SmartQueryEnd::NotEnabled,
         {"version", "send"}},
    };
    for (const Case& c : cases) {
        // A fresh log for each case, picked up at the next open.
        log_ = std::make_shared<SmartLog>();
        script_ = c.script;
        const SmartQueryResult q = smartQuery(*platform_, 0);
        EXPECT_EQ(q.end, c.end);
        EXPECT_EQ(log_->kinds(), c.calls);
        EXPECT_TRUE(log_->closed);
        EXPECT_FALSE(q.identify.identity);
    }
    // With the open refused there is no channel to close; the result reports the end and the error
    // code.
    openError_ = EACCES;
    const SmartQueryResult denied = smartQuery(*platform_, 0);
    EXPECT_EQ(denied.end, SmartQueryEnd::NotOpened);
    EXPECT_EQ(denied.openError.code, EACCES);
}

// Only Read Data is answered, yet the query still goes through all three reads and counts as
// complete.
TEST_F(SmartQueryTest, AFailedIdentifyDoesNotStopTheQuery) {
    script_ = [](ScriptedSmartTransport& t) {
        t.sectors[kSmartReadData] = test::attributeSector(test::sampleAttributes());
    };
    const SmartQueryResult q = smartQuery(*platform_, 0);
    EXPECT_TRUE(q.complete());
    EXPECT_EQ(q.identify.read, SmartRead::Failed);
    EXPECT_FALSE(q.identify.identity);
    EXPECT_EQ(q.attributes.read, SmartRead::Ok);
    EXPECT_EQ(q.thresholds.read, SmartRead::Failed);
    EXPECT_EQ(q.thresholds.table, ThresholdTable{});  // what the failed command scribbled is gone
}

// Every reply is given a wrong checksum. Each read then reports BadChecksum, leaving no identity
// and zeroed tables.
TEST_F(SmartQueryTest, AReplyWithAWrongChecksumIsNotDecoded) {
    script_ = [](ScriptedSmartTransport& t) {
        t.sectors[kAtaIdentifyDevice] =
            test::withBadChecksum(test::identifySector(test::sampleIdentity()));
        t.sectors[kSmartReadData] =
            test::withBadChecksum(test::attributeSector(test::sampleAttributes()));
        t.sectors[kSmartReadThresholds] =
            test::withBadChecksum(test::thresholdSector(test::sampleThresholds()));
    };
    const SmartQueryResult q = smartQuery(*platform_, 0);
    EXPECT_EQ(q.identify.read, SmartRead::BadChecksum);
    EXPECT_FALSE(q.identify.identity);
    EXPECT_EQ(q.attributes.read, SmartRead::BadChecksum);
    EXPECT_EQ(q.attributes.table, AttributeTable{});
    EXPECT_EQ(q.thresholds.read, SmartRead::BadChecksum);
    EXPECT_EQ(q.thresholds.table, ThresholdTable{});
}

// Identity-only stops after the Identify receive and still closes the channel.
TEST_F(SmartQueryTest, IdentityOnlyReadsNoTable) {
    const SmartQueryResult q = smartQuery(*platform_, 0, SmartQueryScope::IdentityOnly);
    EXPECT_EQ(log_->kinds(), (std::vector<std::string>{"version", "send", "receive"}));
    EXPECT_TRUE(q.identify.identity);
    EXPECT_TRUE(log_->closed);
}

}  // namespace
}  // namespace sectorama
