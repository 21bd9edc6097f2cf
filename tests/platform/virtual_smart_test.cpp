// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded S.M.A.R.T. replies on a virtual machine: the tagged layout checked at load, one
// recording per query with the last repeating, and the disks that give none.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/virtual/recorded_smart.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::TempDir;

// Builds one record of the tagged layout: the four tag bytes, then `length` as four bytes with the
// most significant first, then `length` zero bytes. For example, record("SMST", 4) gives S M S T 0
// 0 0 4 followed by four zeros, 12 bytes in all. Only the first four characters of `tag` are used.
std::vector<uint8_t> record(const char* tag, std::size_t length) {
    std::vector<uint8_t> out(tag, tag + 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    // The payload stays zero because the cases below test only the tags and lengths.
    out.resize(out.size() + length, 0);
    return out;
}

// Concatenates the records in the order given, so two records with the same tag can be laid one
// after the other.
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Only the command, features and drive-number bytes are set; every other byte of the block stays
// zero.
std::array<uint8_t, kSmartCommandBlockBytes> blockFor(uint8_t command, uint8_t features,
                                                      uint8_t drive = 0) {
    std::array<uint8_t, kSmartCommandBlockBytes> block{};
    block[kBlockCommand] = command;
    block[kBlockFeatures] = features;
    block[kBlockDriveNumber] = drive;
    return block;
}

// The attribute value of entry 0 that the channel returns for READ DATA; -1 when it fails.
int firstValue(SmartTransport& transport, uint8_t drive = 0) {
    // The reply starts zeroed, and when receiveData fails it is never read.
    std::array<uint8_t, kSmartDataReplyBytes> reply{};
    if (!transport.receiveData(blockFor(kAtaSmart, kSmartReadData, drive), reply)) return -1;
    // This reads the byte 2 + 3 bytes into the data that follows the reply header. For the
    // recordings built in RecordedMachine::build it is 101, 102 or 103.
    return reply[kSmartReplyHeaderBytes + 2 + 3];
}

// An empty error string means the bytes must parse and give replies; any other string must match
// the parser's error exactly and leave no replies. The table also shows that an empty input and a
// lone IDFY record are both accepted. It shows that a 6-byte input fails before a length can be
// read, because a header needs 4 tag bytes and 4 length bytes.
TEST(RecordedReplies, TheTaggedLayoutIsCheckedRecordByRecord) {
    const struct {
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {joined({record("IDFY", 512), record("SMST", 4), record("SMDT", 512), record("SMTH", 512)}),
         ""},
        {{}, ""},
        {{'I', 'D', 'F', 'Y', 0, 0}, "a record header is cut short"},
        {joined({record("IDFY", 512)}), ""},
        {[] {
             auto b = record("SMDT", 512);
             // This keeps the 8-byte header and 292 of the 512 bytes that the header declares.
             b.resize(300);
             return b;
         }(),
         "record SMDT runs past the end"},
        {joined({record("SMTH", 511)}), "record SMTH is not 512 bytes long"},
        {joined({record("SMST", 8)}), "record SMST is not 4 bytes long"},
        {joined({record("SMDT", 512), record("SMDT", 512)}), "record SMDT twice"},
        {joined({record("XXXX", 4)}), "unknown record 'XXXX'"},
        {{'S', 'M', 'D', 'T', 0xFF, 0xFF, 0xFF, 0xFF}, "record SMDT runs past the end"},
    };
    for (const auto& c : cases) {
        const RecordedRepliesResult parsed = parseRecordedReplies(c.bytes);
        EXPECT_EQ(parsed.error, c.error);
        // The error text is streamed on failure, so a failing row of the table can be told apart
        // from the others.
        EXPECT_EQ(parsed.replies.has_value(), std::string(c.error).empty()) << c.error;
    }
}

TEST(RecordedReplies, AMachineWithABrokenRecordingIsRefusedNamingTheFile) {
    TempDir dir;
    { std::ofstream(dir / "broken.blob", std::ios::binary) << "SMDT"; }
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 2048, {}, {{"smart", "broken.blob"}});
    machine.write();
    const VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    EXPECT_FALSE(loaded.platform);
    EXPECT_EQ(loaded.error, (dir / "machine.ini").string() + ":3: smart file '" +
                                (dir / "broken.blob").string() + "': a record header is cut short");
}

// build writes disk 0 with three recordings that differ only in the first attribute's value, and
// disk 1 with none. Disk 1 can take extra keys, such as an open policy.
class RecordedMachine : public ::testing::Test {
  protected:
    void build(const std::string& nt, const std::map<std::string, std::string>& disk1Keys = {}) {
        MachineBuilder machine(dir_.path());
        machine.setMachine("nt", nt);
        for (int value : {101, 102, 103}) {
            test::Recording r = test::sampleRecording();
            // Each recording is given its own attribute value, so a reply shows which of the three
            // recordings answered.
            r.data = test::attributeSector({{1, 0x000F, static_cast<uint8_t>(value), 99, 0}});
            test::writeRecording(dir_ / ("smart/q" + std::to_string(value) + ".blob"), r);
        }
        // Some commas in the list are followed by a space and one is not, and the load must accept
        // both.
        machine.addDisk(0, 2048, {},
                        {{"smart", "smart/q101.blob, smart/q102.blob,smart/q103.blob"}});
        machine.addDisk(1, 2048, {}, disk1Keys);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir_.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform_ = std::move(loaded.platform);
    }
    // lastError_ is overwritten on every call, so it describes only the latest open.
    std::unique_ptr<SmartTransport> open(const std::string& path) {
        SmartOpenResult opened = platform_->openSmart(path, {});
        lastError_ = opened.error.code;
        return std::move(opened.transport);
    }

    TempDir dir_;
    std::unique_ptr<Platform> platform_;
    int lastError_ = 0;
};

// Each open of PhysicalDrive0 is one query. Queries 0 to 2 get the recordings 101, 102 and 103,
// and queries 3 and 4 repeat 103, the last one. The two reads within each open give the same
// value.
TEST_F(RecordedMachine, EachQueryGetsTheNextRecordingAndTheLastRepeats) {
    build("yes");
    std::vector<int> values;
    for (int query = 0; query < 5; ++query) {
        std::unique_ptr<SmartTransport> disk = open(R"(\\.\PhysicalDrive0)");
        ASSERT_TRUE(disk);
        EXPECT_TRUE(disk->version());
        values.push_back(firstValue(*disk));
        values.push_back(firstValue(*disk));  // within one query the drive answers alike
    }
    EXPECT_EQ(values, (std::vector<int>{101, 101, 102, 102, 103, 103, 103, 103, 103, 103}));
}

TEST_F(RecordedMachine, ADiskWithoutRecordingsTakesNoCommandsAndMissingRecordsFail) {
    build("yes");
    std::unique_ptr<SmartTransport> plain = open(R"(\\.\PhysicalDrive1)");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->version());
    std::array<uint8_t, kSmartReplyHeaderBytes> status{};
    EXPECT_FALSE(plain->sendCommand(blockFor(kAtaSmart, kSmartEnableOperations), status));

    // The path here is spelled in capitals, and it still reaches disk 0.
    std::unique_ptr<SmartTransport> recorded = open(R"(\\.\PHYSICALDRIVE0)");
    EXPECT_TRUE(recorded->sendCommand(blockFor(kAtaSmart, kSmartEnableOperations), status));
    std::array<uint8_t, kSmartDataReplyBytes> reply{};
    // The reply is filled with 0x77 so that the zero array checked below proves a failed read
    // clears it, instead of leaving it unchanged.
    reply.fill(0x77);
    EXPECT_FALSE(
        recorded->receiveData(blockFor(kAtaSmart, 0xD4), reply));  // a command no recording holds
    EXPECT_EQ(reply, (std::array<uint8_t, kSmartDataReplyBytes>{}));

    EXPECT_FALSE(open(R"(\\.\PhysicalDrive2)"));
    EXPECT_EQ(lastError_, ENOENT);
    EXPECT_FALSE(open(R"(\\.\SMARTVSD)"));  // only outside the NT family
}

// An open key of "denied" on disk 1 makes openSmart fail with EACCES rather than ENOENT.
TEST_F(RecordedMachine, OpenPoliciesOfTheDiskHold) {
    build("yes", {{"open", "denied"}});
    EXPECT_FALSE(open(R"(\\.\PhysicalDrive1)"));
    EXPECT_EQ(lastError_, EACCES);
}

// With nt set to "no", the lowercase path opens the driver, and the drive number in each command
// block picks the disk. Both reads through one handle get 101, the first query. Disk 1 has no
// recordings and gives -1. A second open of the driver is the next query on disk 0, so it gets
// 102.
TEST_F(RecordedMachine, TheOlderDriverReachesEachDiskByItsDriveNumber) {
    build("no");
    std::unique_ptr<SmartTransport> driver = open(R"(\\.\smartvsd)");
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->version());
    EXPECT_EQ(firstValue(*driver, 0), 101);
    EXPECT_EQ(firstValue(*driver, 0), 101);
    EXPECT_EQ(firstValue(*driver, 1), -1);
    EXPECT_EQ(firstValue(*open(R"(\\.\SMARTVSD)"), 0), 102);
}

TEST_F(RecordedMachine, AttributeLogsGoToTheSmartFolderOfTheMachine) {
    build("yes");
    // build wrote its recordings under dir_/smart, which is the folder expected here.
    EXPECT_EQ(platform_->smartLogFolder(), (dir_ / "smart").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "smart"));
}

}  // namespace
}  // namespace sectorama
