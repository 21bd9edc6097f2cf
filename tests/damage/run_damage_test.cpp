// SPDX-License-Identifier: GPL-3.0-or-later
// An image of a FAT volume with an unreadable sector in a file's data: the run's log says how
// many files are damaged, naming the same ones as map files gives from the image and its map; a
// run that read every sector says nothing of damage.
#include <gtest/gtest.h>

#include "fsanalysis/volume_fixtures.h"
#include "platform/volume/fat_volume.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

TEST(RunDamage, AnImageThatLostAFileSectorNamesItsDamagedFiles) {
    if (const std::string missing = test::missingTool({"mkfs.vfat", "mcopy"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir dir;
    ASSERT_EQ(test::makeFatVolume(dir / "c.img", 16, 16384, test::kFragmentedFill), "");
    const auto layout = fatLayout(test::readAt(dir / "c.img", 0, 512));
    ASSERT_TRUE(layout);
    // A few clusters into the data area, where the fill's first files lie.
    const uint64_t dataStart = layout->reservedSectors +
                               uint64_t{layout->fatCount} * layout->sectorsPerFat +
                               (uint64_t{layout->rootEntries} * 32 + 511) / 512;
    const uint64_t lost = dataStart + 4 * layout->sectorsPerCluster + 1;
    test::MachineBuilder machine(dir.path());
    machine.addImageVolume('c', dir / "c.img");
    machine.addImageVolume('e', dir / "e.img", {{"unreadable", std::to_string(lost)}});
    fs::copy_file(dir / "c.img", dir / "e.img");
    machine.write();
    const auto run = [&dir](std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return test::cli(args);
    };

    const fs::path image = dir / "e.RAW";
    const test::CliRun made = run({"image", "create", "e:", image.string(), "--complete", "--yes"});
    EXPECT_EQ(made.status, 3) << made.err;
    const test::CliRun listed =
        run({"map", "files", image.string() + ".map", image.string(), "--json"});
    EXPECT_EQ(listed.status, 3) << listed.out << listed.err;
    const std::size_t files = [&listed] {
        std::size_t count = 0;
        for (std::size_t at = listed.out.find("\"path\""); at != std::string::npos;
             at = listed.out.find("\"path\"", at + 1))
            ++count;
        return count;
    }();
    ASSERT_GE(files, 1u) << listed.out;
    const std::string all = made.out + made.err;
    EXPECT_NE(all.find("Damaged files: " + std::to_string(files) + "\n"), std::string::npos) << all;
    EXPECT_NE(all.find("e: " + std::to_string(files) + " file"), std::string::npos) << all;

    // Every sector read: no word of damage.
    const test::CliRun clean =
        run({"image", "create", "c:", (dir / "c.RAW").string(), "--complete", "--yes"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ((clean.out + clean.err).find("Damaged files"), std::string::npos);
}

// A disk whose FAT16 partition lost a sector of a file: the full surface test and a disk copy of it
// name the partition's damaged files, read from the disk tested and from the copy.
TEST(RunDamage, DiskRunsNameTheDamagedFilesOfEachPartition) {
    if (const std::string missing = test::missingTool({"mkfs.vfat", "mcopy"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir dir;
    ASSERT_EQ(test::makeFatVolume(dir / "v.img", 16, 16384, test::kFragmentedFill), "");
    const std::vector<uint8_t> volume = test::readAt(dir / "v.img", 0, 16384 * 1024);
    const auto layout = fatLayout(std::span(volume).first(512));
    ASSERT_TRUE(layout);
    const uint32_t first = 2048;
    const auto sectors = static_cast<uint32_t>(volume.size() / 512);
    const uint64_t lost =
        first + layout->reservedSectors + uint64_t{layout->fatCount} * layout->sectorsPerFat +
        (uint64_t{layout->rootEntries} * 32 + 511) / 512 + 4 * layout->sectorsPerCluster + 1;
    test::MachineBuilder machine(dir.path());
    const fs::path disk0 = machine.addDisk(0, first + sectors + 2048, {{0x06, first, sectors}},
                                           {{"unreadable", std::to_string(lost)}});
    machine.addDisk(1, first + sectors + 2048);
    test::writeAt(disk0, uint64_t{first} * 512, volume);
    machine.write();
    const auto run = [&dir](std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        const test::CliRun r = test::cli(args);
        return r.out + r.err;
    };
    // The surface test reads the disk tested; the copy's report reads the disk it wrote.
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs{
        {{"surface-test", "0", "--full"}, "disk 0, partition 1: "},
        {{"disk", "copy", "0", "1", "--yes"}, "disk 1, partition 1: "}};
    for (const auto& [args, named] : runs) {
        const std::string said = run(args);
        const std::size_t at = said.find("Damaged files: ");
        ASSERT_NE(at, std::string::npos) << said;
        const int files = std::stoi(said.substr(at + 15));
        EXPECT_GE(files, 1) << said;
        EXPECT_NE(said.find(named + std::to_string(files) + " file"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace sectorama
