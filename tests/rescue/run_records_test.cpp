// SPDX-License-Identifier: GPL-3.0-or-later
// What the runs leave behind for the real tools: the rescue maps of image creation and disk copy
// (read by ddrescuelog with map show's totals, and carried on by ddrescue to a whole image), the
// image checksums (accepted by sha256sum -c), and the restore's check of an image against its
// checksum.
#include <gtest/gtest.h>

#include <fstream>

#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::runTool;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<uint8_t> wholeFile(const fs::path& file) {
    return test::readAt(file, 0, static_cast<std::size_t>(fs::file_size(file)));
}

std::string missingTools() {
    for (const char* tool : {"ddrescue", "ddrescuelog", "mkfs.vfat", "sha256sum", "env"}) {
        if (!test::haveTool(tool)) return std::string(tool) + " is not installed";
    }
    return {};
}

// c: a 4 MiB FAT16 volume (128 blocks) with unreadable sectors in blocks 2, 2 and 3 (a run across
// their boundary) and 127; disks 0 and 1 of 2 MiB, disk 0 with unreadable sectors in blocks 2
// and 47, for the disk copy. The maps name exactly those sectors.
struct Machine {
    Machine() {
        test::MachineBuilder machine(dir.path());
        std::ofstream(volume, std::ios::binary).close();
        fs::resize_file(volume, 4 << 20);
        made = runTool({"mkfs.vfat", "-F", "16", "-s", "1", "-n", "RECORDS", volume.string()})
                   .exitCode == 0;
        machine.addImageVolume('c', volume, {{"unreadable", "70, 120-135, 8100"}});
        disk0 =
            machine.addDisk(0, 4096, {}, {{"unreadable", "70, 3000-3001"}, {"model", "TEST X1"}});
        machine.addDisk(1, 4096);
        machine.write();
        // Something other than zeros on the copied disk, so that a wrong completion shows.
        std::vector<uint8_t> pattern(4096 * 512);
        for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i / 512);
        test::writeAt(disk0, 0, pattern);
    }
    test::CliRun run(std::vector<std::string> words) const {
        words.insert(words.begin(), {"--machine", dir.path().string()});
        return test::cli(words);
    }
    test::CliRun interrupted(std::vector<std::string> words) const {
        words.insert(words.begin(), {"--machine", dir.path().string()});
        return test::cliInterrupted(words);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    test::TempDir dir;
    fs::path volume = dir / "c.img";
    fs::path disk0;
    bool made = false;
};

void expectSameTotals(const Machine& m, const fs::path& map) {
    const test::ToolResult theirs = runTool({"ddrescuelog", "-t", map.string()});
    ASSERT_EQ(theirs.exitCode, 0) << map << ": " << theirs.output;
    const test::CliRun ours = m.run({"map", "show", map.string()});
    ASSERT_EQ(ours.status, 0) << map << ": " << ours.err;
    EXPECT_EQ(ours.out, theirs.output) << map << "\n" << test::readText(map);
}

void expectChecksumAccepted(const fs::path& image) {
    const test::ToolResult check = runTool({"env", "-C", image.parent_path().string(), "sha256sum",
                                            "--strict", "-c", image.string() + ".sha256"});
    EXPECT_EQ(check.exitCode, 0) << image << ": " << check.output;
}

// ddrescue, given the map and the volume's own file (where every sector reads), makes the image
// the file itself; its map then says everything is rescued.
void expectDdrescueCompletes(const fs::path& source, const fs::path& image, const fs::path& map) {
    const test::ToolResult rescue = runTool(
        {"ddrescue", "-q", "--retry-passes=3", source.string(), image.string(), map.string()});
    ASSERT_EQ(rescue.exitCode, 0) << rescue.output;
    EXPECT_TRUE(wholeFile(image) == wholeFile(source)) << image;
    const test::ToolResult totals = runTool({"ddrescuelog", "-t", map.string()});
    EXPECT_TRUE(contains(totals.output, "non-tried:        0 B")) << totals.output;
    EXPECT_TRUE(contains(totals.output, "non-trimmed:        0 B")) << totals.output;
}

TEST(RunRecords, MapsAndChecksumsServeTheRealTools) {
    if (const std::string missing = missingTools(); !missing.empty()) GTEST_SKIP() << missing;
    Machine m;
    ASSERT_TRUE(m.made);
    struct Case {
        const char* name;
        std::vector<std::string> words;
        bool interrupted;
        int status;
        std::vector<std::string> maps;   // in the machine folder
        const char* image;               // with a checksum beside it; nullptr for a disk copy
        std::vector<std::string> areas;  // map lines that must be there
    };
    const Case cases[] = {
        {"complete image with unreadable ranges",
         {"image", "create", "c:", m.file("c.RAWC"), "--complete"},
         false,
         3,
         {"c.RAWC.map"},
         "c.RAWC",
         {"0x00000000  0x00008C00  +\n0x00008C00  0x00000200  -\n0x00008E00  0x00006200  +\n"
          "0x0000F000  0x00002000  -\n0x00011000  0x003E3800  +\n0x003F4800  0x00000200  -\n"
          "0x003F4A00  0x0000B600  +\n"}},
        {"aborted image, its map also where --map says",
         {"image", "create", "c:", m.file("a.RAWC"), "--complete", "--map", m.file("extra.map")},
         true,
         3,
         {"a.RAWC.map", "extra.map"},
         "a.RAWC",
         {"0x00000000  0x00008000  +\n0x00008000  0x003F8000  ?\n"}},
        {"disk copy to --map",
         {"disk", "copy", "0", "1", "--yes", "--map", m.file("copy.map")},
         false,
         3,
         {"copy.map"},
         nullptr,
         {"0x00000000  0x00008C00  +\n0x00008C00  0x00000200  -\n0x00008E00  0x0016E200  +\n"
          "0x00177000  0x00000400  -\n0x00177400  0x00088C00  +\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliRun run = c.interrupted ? m.interrupted(c.words) : m.run(c.words);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& map : c.maps) {
            const std::string text = test::readText(m.dir / map);
            for (const std::string& area : c.areas) EXPECT_TRUE(contains(text, area)) << text;
            expectSameTotals(m, m.dir / map);
        }
        if (c.image != nullptr) {
            expectChecksumAccepted(m.dir / c.image);
            expectDdrescueCompletes(m.volume, m.dir / c.image, m.dir / c.maps.front());
        }
    }
    // The copy without --map: its map in the machine's map folder, named after the source disk.
    ASSERT_EQ(m.run({"disk", "copy", "0", "1", "--yes"}).status, 3);
    std::vector<fs::path> named;
    for (const auto& entry : fs::directory_iterator(m.dir / "maps")) named.push_back(entry.path());
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(named[0].filename().string().starts_with("TEST_X1-copy-")) << named[0];
    expectSameTotals(m, named[0]);
    expectDdrescueCompletes(m.disk0, m.dir / "disks/disk1.img", named[0]);
}

// One byte of an image's FAT changed after it was made: restore --verify refuses before writing
// anything, and a plain restore says so when it has read the image.
TEST(RunRecords, ARestoreCatchesAnImageChangedAfterItsChecksum) {
    if (const std::string missing = missingTools(); !missing.empty()) GTEST_SKIP() << missing;
    Machine m;
    ASSERT_TRUE(m.made);
    const std::string image = m.file("c.RAWC");
    ASSERT_EQ(m.run({"image", "create", "c:", image, "--complete"}).status, 3);

    const test::CliRun intact = m.run({"image", "restore", image, "c:", "--verify", "--yes"});
    EXPECT_EQ(intact.status, 0) << intact.err;
    EXPECT_FALSE(contains(intact.err, "checksum")) << intact.err;
    const std::vector<uint8_t> volumeBefore = wholeFile(m.volume);

    const uint16_t reserved = static_cast<uint16_t>(volumeBefore[14] | volumeBefore[15] << 8);
    const uint64_t inFat = uint64_t{reserved} * 512 + 40;
    test::writeAt(image, inFat, {static_cast<uint8_t>(~test::readAt(image, inFat, 1)[0])});

    const test::CliRun verified = m.run({"image", "restore", image, "c:", "--verify", "--yes"});
    EXPECT_EQ(verified.status, 3) << verified.err;
    EXPECT_TRUE(contains(verified.err, "does not match its checksum: nothing was restored"))
        << verified.err;
    EXPECT_FALSE(contains(verified.err, "sectors to read:")) << verified.err;
    EXPECT_TRUE(wholeFile(m.volume) == volumeBefore);

    const test::CliRun plain = m.run({"image", "restore", image, "c:", "--yes"});
    EXPECT_EQ(plain.status, 3) << plain.err;
    EXPECT_TRUE(contains(plain.err,
                         "ready ... \nThe image file does not match its checksum: the restored "
                         "volume may be damaged\n"))
        << plain.err;
}

}  // namespace
}  // namespace sectorama
