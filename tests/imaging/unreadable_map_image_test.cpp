// SPDX-License-Identifier: GPL-3.0-or-later
// Truncated images of volumes whose FAT has unreadable sectors, made and restored with
// sectorama-cli: lost in the first FAT only, the image is as long as the whole volume's and
// restores, though its first FAT holds the filler there; lost in both FATs, it is longer by the
// clusters that sector describes, and the run says why.
#include <gtest/gtest.h>

#include "fsanalysis/volume_fixtures.h"
#include "platform/volume/fat_volume.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// A 64 MiB FAT16 whose FATs start at sector 64, so that whichever blocks or sectors the copy
// fills, the boot sector stays readable and the two FATs (128 sectors each) never share a block
// of 64 sectors. c: whole, d: a fresh volume to restore onto, e: FAT sector 8 lost in the first
// FAT, f: FAT sector 8 lost in both.
struct DamagedFatMachine {
    DamagedFatMachine() {
        problem = test::missingTool({"mkfs.vfat", "mcopy"});
        if (!problem.empty()) return;
        problem =
            test::makeFatVolume(dir / "c.img", 16, 65536, test::kFragmentedFill, {"-R", "64"});
        if (!problem.empty()) return;
        problem = test::makeFatVolume(dir / "d.img", 16, 65536, {}, {"-R", "64"});
        if (!problem.empty()) return;
        const auto boot = test::readAt(dir / "c.img", 0, 512);
        const auto layout = fatLayout(boot);
        if (!layout || layout->bytesPerSector != 512 || layout->sectorsPerFat < 64) {
            problem = "mkfs.vfat made another layout";
            return;
        }
        const uint64_t first = layout->reservedSectors + 8;
        const uint64_t second = first + layout->sectorsPerFat;
        for (const char* copy : {"e.img", "f.img"}) fs::copy_file(dir / "c.img", dir / copy);
        test::MachineBuilder machine(dir.path());
        machine.setMachine("safe_mode", "yes");
        machine.addImageVolume('c', dir / "c.img");
        machine.addImageVolume('d', dir / "d.img");
        machine.addImageVolume('e', dir / "e.img", {{"unreadable", std::to_string(first)}});
        machine.addImageVolume(
            'f', dir / "f.img",
            {{"unreadable", std::to_string(first) + ", " + std::to_string(second)}});
        machine.write();
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return test::cli(args);
    }
    // The truncated count the analysis gives the drive.
    uint64_t truncatedSectors(const std::string& drive) {
        const test::CliRun r = run({"analyse", drive, "--json"});
        const std::string key = "\"sectorsTruncated\": ";
        const std::size_t at = r.out.find(key);
        EXPECT_NE(at, std::string::npos) << r.out;
        return at == std::string::npos ? 0 : std::stoull(r.out.substr(at + key.size()));
    }

    test::TempDir dir;
    std::string problem;
};

TEST(UnreadableFatSectors, TruncatedImagesHoldEveryClusterThatMayBeUsed) {
    DamagedFatMachine m;
    if (!m.problem.empty()) GTEST_SKIP() << m.problem;
    const uint64_t whole = m.truncatedSectors("c:");
    ASSERT_GT(whole, 0u);
    const std::string longer = "Truncated image ";

    // Lost in the first FAT only: the second gives the sector, and nothing changes.
    EXPECT_EQ(m.truncatedSectors("e:"), whole);
    const fs::path first = m.dir / "e.RAWT";
    const auto made = m.run({"image", "create", "e:", first.string(), "--yes"});
    EXPECT_EQ(made.status, 3) << "the lost sector is a block not read\n" << made.err;
    EXPECT_EQ(made.err.find(longer), std::string::npos) << made.err;
    EXPECT_EQ(fs::file_size(first), whole * 512);
    // The image's first FAT holds 0xF6 where the volume's could not be read: its own second FAT
    // tells what is used there, so the image is not taken for a partial one, and restores.
    const auto restored = m.run({"image", "restore", first.string(), "d:", "--yes"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_TRUE(test::readAt(m.dir / "d.img", 0, whole * 512) ==
                test::readAt(first, 0, whole * 512));

    // Lost in both: the 256 clusters of that FAT sector count as used, past the last used one.
    const uint64_t counted = m.truncatedSectors("f:");
    EXPECT_GT(counted, whole);
    const fs::path both = m.dir / "f.RAWT";
    const auto longerRun = m.run({"image", "create", "f:", both.string(), "--yes"});
    EXPECT_EQ(longerRun.status, 3) << longerRun.err;
    EXPECT_NE(longerRun.err.find("warning: 1 sector of the FAT could not be read from any of its "
                                 "copies: the 256 clusters it describes are counted as used.\n"),
              std::string::npos)
        << longerRun.err;
    const std::string line = longer + std::to_string(counted - whole) +
                             " sectors longer: 1 sector of the FAT could not be read from any of "
                             "its copies, so the 256 clusters it describes are imaged as used.\n";
    const std::size_t at = longerRun.err.find(line);
    EXPECT_NE(at, std::string::npos) << longerRun.err;
    EXPECT_EQ(longerRun.err.find(longer, at + 1), std::string::npos) << "said once";
    EXPECT_EQ(fs::file_size(both), counted * 512);
}

}  // namespace
}  // namespace sectorama
