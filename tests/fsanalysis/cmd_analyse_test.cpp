// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/volume/fat_volume.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"
#include "volume_fixtures.h"

namespace sectorama {
namespace {

// Fixture that builds one fragmented FAT16 image per test, takes fsck.fat's cluster counts as the
// reference, and writes a machine with four drives: c: the plain image, d: the same image refused
// at open, e: one FAT sector unreadable in the first copy only, f: that sector unreadable in both
// copies.
class AnalyseCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // missingTool gives a non-empty text naming the absent tools, so the test is skipped
        // instead of failing on a host without them.
        if (auto missing = test::missingTool({"mkfs.vfat", "mcopy", "mdel", "fsck.fat"});
            !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // An empty string means the volume was made; any other text is the reason it was not.
        ASSERT_EQ(test::makeFatVolume(dir / "c.img", 16, 16384, test::kFragmentedFill), "");
        // counts->total and counts->used are what every test compares the analysis output against.
        counts = test::fsckFatCounts(dir / "c.img");
        ASSERT_TRUE(counts);
        // Sector 8 of the FAT (clusters 2046 to 2301, past the files), in one copy or both.
        const auto layout = fatLayout(test::readAt(dir / "c.img", 0, 512));
        ASSERT_TRUE(layout);
        // The first FAT starts right after the reserved sectors, so this is its sector 8 counted
        // from the volume's start; the second copy's same sector lies sectorsPerFat further on.
        const uint64_t lost = layout->reservedSectors + 8;
        // e: and f: each get their own file because their unreadable lists differ; d: can share
        // c.img since it fails before any read.
        for (const char* copy : {"e.img", "f.img"})
            std::filesystem::copy_file(dir / "c.img", dir / copy);
        test::MachineBuilder(dir.path())
            .addImageVolume('c', dir / "c.img")
            .addImageVolume('d', dir / "c.img", {{"open", "denied"}})
            .addImageVolume('e', dir / "e.img", {{"unreadable", std::to_string(lost)}})
            .addImageVolume('f', dir / "f.img",
                            {{"unreadable", std::to_string(lost) + ", " +
                                                std::to_string(lost + layout->sectorsPerFat)}})
            .write();
    }
    // Every run is pointed at the fixture's machine directory, so the command sees only the four
    // drives written in SetUp.
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return test::cli(args);
    }
    test::TempDir dir;
    // Empty until SetUp has parsed the fsck.fat output; tests dereference it only after the
    // ASSERT_TRUE there has passed.
    std::optional<test::ToolCounts> counts;
};

TEST_F(AnalyseCommand, PrintsTheRecordTheRemarkAndTheDetails) {
    const test::CliRun r = run({"analyse", "c:"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without --width the map has 453 units, the same count the create panel shows for its drives.
    for (const std::string& line :
         {"No. Clusters: " + std::to_string(counts->total), std::string("Units: 453"),
          std::string("Remarks: "), std::string("File system: FAT"),
          std::string("Image Complete partition - "), std::string("Sect2Image cutt-off: "),
          std::string("File System Details drive c:"), std::string("  Root Entries: 512")}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST_F(AnalyseCommand, JsonWithWidthNCountsEveryUsedCluster) {
    // The widest accepted width: RefusesBadUsageWithStatus2 shows that total / 8 + 18 is refused.
    // For example, 16000 clusters gives n = 2017, and 2018 fails.
    const uint64_t n = counts->total / 8 + 17;
    const test::CliRun r = run({"analyse", "c:", "--json", "--width", std::to_string(n)});
    EXPECT_EQ(r.status, 0) << r.err;
    // The trailing comma anchors the whole number, so a used count of 123 cannot match inside
    // 1234. At this width each unit is one bitmap byte, so every used cluster is counted.
    EXPECT_NE(r.out.find("\"usedClusters\": " + std::to_string(counts->used) + ","),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"units\": " + std::to_string(n) + ","), std::string::npos);
    EXPECT_NE(r.out.find("\"bytesPerUnit\": 1,"), std::string::npos);
    for (const char* key :
         {"bmpBufferSize", "clusters", "lastUsedUnit", "calculatedClusterCount",
          "lastFilledCluster", "sectorsComplete", "sectorsTruncated", "remark", "fsLabel"}) {
        EXPECT_NE(r.out.find("\"" + std::string(key) + "\": "), std::string::npos) << key;
    }
    // The details are an array of caption and value pairs, indented by four spaces, and the OEM
    // name comes first.
    EXPECT_NE(r.out.find("\"details\": [\n    [\"OEM name\", "), std::string::npos) << r.out;
}

// A FAT sector that neither copy gives: the analysis still runs, counts its clusters as used,
// says so on stderr and exits 3; one the second copy gives changes nothing.
TEST_F(AnalyseCommand, UnreadableFatSectorsExitWith3WhenNoCopyGivesThem) {
    const test::CliRun whole = run({"analyse", "c:", "--json"});
    // On e: only the first FAT copy loses the sector, so the second copy supplies it: the output
    // is byte for byte that of c:, with no warning.
    const test::CliRun first = run({"analyse", "e:", "--json"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, whole.out);
    EXPECT_NE(whole.out.find("\"unreadableMapSectors\": 0,\n  \"clustersCountedUsed\": 0,"),
              std::string::npos)
        << whole.out;

    const test::CliRun both = run({"analyse", "f:", "--json"});
    EXPECT_EQ(both.status, 3) << both.err;
    EXPECT_EQ(both.err,
              "warning: 1 sector of the FAT could not be read from any of its copies: the 256 "
              "clusters it describes are counted as used.\n");
    // A 512-byte FAT16 sector holds 256 two-byte entries, so one lost sector counts 256 clusters
    // as used.
    EXPECT_NE(both.out.find("\"unreadableMapSectors\": 1,\n  \"clustersCountedUsed\": 256,"),
              std::string::npos)
        << both.out;
    const test::CliRun text = run({"analyse", "f:"});
    EXPECT_EQ(text.status, 3);
    // The lost clusters lie past the files and were free, so the text count rises by exactly 256
    // over fsck's count.
    EXPECT_NE(text.out.find("Used clusters: " + std::to_string(counts->used + 256) + "\n"),
              std::string::npos)
        << text.out;
}

TEST_F(AnalyseCommand, RefusesBadUsageWithStatus2) {
    // One more than the widest width JsonWithWidthNCountsEveryUsedCluster accepts.
    const std::string past = std::to_string(counts->total / 8 + 18);
    // In order: no drive, a drive without a colon, --width with no value, zero, negative, trailing
    // junk, too wide, and two drives.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"analyse"},
                                               {"analyse", "c"},
                                               {"analyse", "c:", "--width"},
                                               {"analyse", "c:", "--width", "0"},
                                               {"analyse", "c:", "--width", "-3"},
                                               {"analyse", "c:", "--width", "12x"},
                                               {"analyse", "c:", "--width", past},
                                               {"analyse", "c:", "d:"}}) {
        const test::CliRun r = run(args);
        // args.back() names the failing case in the message.
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

TEST_F(AnalyseCommand, AFailureExitsWith1AndSaysWhyOnStderr) {
    // Drive d: is configured with open denied, so the analysis fails before reading anything.
    const test::CliRun r = run({"analyse", "d:"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error opening the drive.\nClose some applications and try again."),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace sectorama
