#include <gtest/gtest.h>

#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"
#include "volume_fixtures.h"

namespace sectorama {
namespace {

class AnalyseCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto missing = test::missingTool({"mkfs.vfat", "mcopy", "mdel", "fsck.fat"});
            !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(test::makeFatVolume(dir / "c.img", 16, 16384, test::kFragmentedFill), "");
        counts = test::fsckFatCounts(dir / "c.img");
        ASSERT_TRUE(counts);
        test::MachineBuilder(dir.path())
            .addImageVolume('c', dir / "c.img")
            .addImageVolume('d', dir / "c.img", {{"open", "denied"}})
            .write();
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return test::cli(args);
    }
    test::TempDir dir;
    std::optional<test::ToolCounts> counts;
};

TEST_F(AnalyseCommand, PrintsTheRecordTheRemarkAndTheDetails) {
    const test::CliRun r = run({"analyse", "c:"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line :
         {"No. Clusters: " + std::to_string(counts->total), std::string("Units: 453"),
          std::string("Remarks: "), std::string("File system: FAT"),
          std::string("Image Complete partition - "), std::string("Sect2Image cutt-off: "),
          std::string("File System Details drive c:"), std::string("  Root Entries: 512")}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST_F(AnalyseCommand, JsonWithWidthNCountsEveryUsedCluster) {
    const uint64_t n = counts->total / 8 + 17;
    const test::CliRun r = run({"analyse", "c:", "--json", "--width", std::to_string(n)});
    EXPECT_EQ(r.status, 0) << r.err;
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
    EXPECT_NE(r.out.find("\"details\": [\n    [\"OEM name\", "), std::string::npos) << r.out;
}

TEST_F(AnalyseCommand, RefusesBadUsageWithStatus2) {
    const std::string past = std::to_string(counts->total / 8 + 18);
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
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

TEST_F(AnalyseCommand, AFailureExitsWith1AndSaysWhyOnStderr) {
    const test::CliRun r = run({"analyse", "d:"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error opening the drive.\nClose some applications and try again."),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace sectorama
