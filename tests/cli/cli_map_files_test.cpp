// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli map files: the same report for a volume as an image file, as a drive and as a
// partition of a disk by its offset; text and JSON; and the errors, each with its exit status.
#include <gtest/gtest.h>

#include <fstream>

#include "support/cli_run.h"
#include "support/fat_images.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

// The volume is 16384 KiB, that is 16 MiB or 32768 sectors of 512 bytes.
constexpr int64_t kVolumeKib = 16384;
// Where the volume starts on disk 1: 2048 sectors, 1 MiB in.
constexpr int64_t kPartitionStart = 2048;  // sectors

// True when part occurs anywhere in text.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A FAT16 volume with one file of 40 KiB, as c: (an image volume), as the file volume.img, and
// as the first partition of disk 1; maps of the volume (one bad sector in the file's data and
// one clean) and of the whole disk.
struct Machine {
    // Each failing step returns early with made still false; the tests assert made before using
    // anything here.
    Machine() {
        const fs::path image = dir / "volume.img";
        if (!test::makeFatImage(image, 16, kVolumeKib)) return;
        // 40960 bytes are 20 clusters of 2048 bytes, enough for the file to have a second cluster
        // to mark bad.
        test::writeText(dir / "Report 2024.txt", std::string(40960, 'r'));
        const fs::path tree = dir / "tree";
        fs::create_directories(tree / "Letters");
        fs::rename(dir / "Report 2024.txt", tree / "Letters" / "Report 2024.txt");
        if (!test::copyTreeIn(image, tree)) return;
        const test::FatFacts facts = test::fatFacts(image, 16);
        // The file's clusters in order; at least two are needed so the bad sector lies inside the
        // file, not at its start.
        const auto clusters = test::clustersOf(image, "::/Letters/Report 2024.txt");
        if (clusters.size() < 2) return;
        // badAt is the volume offset of the file's second cluster, so the bad 512 bytes are the
        // file's bytes 2048 to 2559.
        badAt = facts.clusterOffset(clusters[1]);
        const int64_t bytes = kVolumeKib * 1024;
        // The map spans all 16777216 bytes of the volume with one unreadable sector at badAt;
        // clean.map marks nothing bad.
        test::writeText(dir / "volume.map", test::ddrescueMap(bytes, {{badAt, badAt + 512}}));
        test::writeText(dir / "clean.map", test::ddrescueMap(bytes, {}));
        // On disk 1 the volume begins 2048 * 512 = 1048576 bytes in, so the disk map shifts the
        // bad sector by that much and covers the 1 MiB after the volume.
        const int64_t shift = kPartitionStart * 512;
        test::writeText(
            dir / "disk.map",
            test::ddrescueMap(shift + bytes + 1024 * 1024, {{shift + badAt, shift + badAt + 512}}));
        // short.map covers only 8388608 bytes, half the volume; in broken.map the third block
        // starts at 0x20 though the one before ends at 0x10.
        test::writeText(dir / "short.map", test::ddrescueMap(bytes / 2, {}));
        test::writeText(dir / "broken.map", "0x0 +\n0x0 0x10 +\n0x20 0x10 -\n");

        test::MachineBuilder machine(dir.path());
        machine.addImageVolume('c', image);
        const auto sectors = static_cast<uint32_t>(kVolumeKib * 2);
        // Disk 1: 2048 sectors before the partition, the volume's 32768, then 2048 more.
        machine.addDisk(1, kPartitionStart + sectors + 2048, {{0x06, kPartitionStart, sectors}});
        machine.write();
        // Copies the volume into the partition, so the file lies at the same place within it.
        test::writeAt(machine.diskImage(1), static_cast<uint64_t>(kPartitionStart * 512),
                      test::readAt(image, 0, static_cast<std::size_t>(bytes)));
        made = true;
    }
    CliRun run(std::vector<std::string> words) const {
        // Every run goes to this machine and the map files command; callers give only the words
        // after it.
        words.insert(words.begin(), {"--machine", dir.path().string(), "map", "files"});
        return test::cli(words);
    }
    std::string file(const char* name) const { return (dir / name).string(); }

    test::TempDir dir;
    int64_t badAt = 0;
    bool made = false;
};

TEST(CliMapFiles, TheSameReportForAnImageADriveAndAPartition) {
    if (const std::string missing = test::missingFatTools(); !missing.empty())
        GTEST_SKIP() << missing;
    Machine m;
    ASSERT_TRUE(m.made);
    const CliRun image = m.run({m.file("volume.map"), m.file("volume.img")});
    // Status 3 when the map touches a file; the clean map below gives 0.
    EXPECT_EQ(image.status, 3) << image.err;
    // The file's second cluster of 2048 bytes: its bytes 2048 to 2559.
    EXPECT_EQ(image.out,
              "/Letters/Report 2024.txt: data, 512 bytes unreadable at 2048-2559\n"
              "1 file damaged\n");
    const CliRun drive = m.run({m.file("volume.map"), "c:"});
    EXPECT_EQ(drive.status, 3) << drive.err;
    EXPECT_EQ(drive.out, image.out);
    // --offset counts sectors, so 2048 lands on the partition's first byte and the report matches
    // the image's.
    const CliRun disk =
        m.run({m.file("disk.map"), "1", "--offset", std::to_string(kPartitionStart)});
    EXPECT_EQ(disk.status, 3) << disk.err;
    EXPECT_EQ(disk.out, image.out);

    // In JSON the offsets are half-open, [2048, 2560), where the text gives the last byte, 2559.
    const CliRun json = m.run({"--json", m.file("volume.map"), m.file("volume.img")});
    EXPECT_EQ(json.status, 3);
    EXPECT_EQ(json.out,
              "{\"map\": " + std::string("\"") + m.file("volume.map") + "\", \"volume\": \"" +
                  m.file("volume.img") +
                  "\", \"offset\": 0, \"fileSystem\": \"FAT\", \"files\": [{\"path\": "
                  "\"/Letters/Report 2024.txt\", \"folder\": false, \"part\": \"data\", "
                  "\"unreadableBytes\": 512, \"offsets\": [[2048, 2560]], \"mftRecord\": null, "
                  "\"note\": \"\"}], \"structures\": [], \"problems\": [], \"summary\": \"1 file "
                  "damaged\", \"exitStatus\": 3}\n");

    const CliRun clean = m.run({m.file("clean.map"), "c:"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "No file or folder damaged\n");
}

TEST(CliMapFiles, Errors) {
    if (const std::string missing = test::missingFatTools(); !missing.empty())
        GTEST_SKIP() << missing;
    Machine m;
    ASSERT_TRUE(m.made);
    const std::string map = m.file("volume.map");
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string says;
    };
    // Each case names a part of its message; status 2 marks words the command cannot take, 1 an
    // input that cannot be found, read or fitted to the map.
    const std::vector<Case> cases{
        {{m.file("none.map"), "c:"}, 1, "none.map: "},
        {{m.file("broken.map"), "c:"}, 1, "broken.map: line 3: the block does not start where"},
        {{m.file("short.map"), "c:"},
         1,
         "short.map: the map covers bytes 0 to 8388608, not the volume's bytes 0 to 16777216"},
        {{map, "q:"}, 1, "there is no drive q:"},
        {{map, m.file("nothing.img")}, 1, "nothing.img cannot be opened"},
        {{map, m.file("volume.map")}, 1, "volume.map: the boot sector cannot be read"},
        {{map, "1"}, 2, "disk 1 needs --offset SECTORS"},
        {{map, "9", "--offset", "2048"}, 1, "there is no disk 9"},
        {{map, "1", "--offset", "-3"}, 2, "--offset needs a whole number of 512-byte sectors"},
        {{map, "1", "--offset", "999999999"}, 1, "lies past its end"},
        {{map}, 2, "usage: sectorama-cli map files MAP (DRIVE | IMAGE | DISK --offset SECTORS)"},
        {{map, "c:", "--yes"}, 2, "unexpected \"--yes\""},
    };
    for (const Case& c : cases) {
        const CliRun run = m.run(c.words);
        EXPECT_EQ(run.status, c.status) << c.words.back() << ": " << run.err;
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        // No failing case writes anything on standard output.
        EXPECT_EQ(run.out, "");
    }
    // A volume with no FAT or NTFS boot sector: the map covers it, the walk cannot start.
    test::writeText(m.dir / "zeros.img", std::string(16 << 20, '\0'));
    // The file is as long as the map covers, so the failure comes from its first sector, not from
    // the map.
    const CliRun zeros = m.run({map, m.file("zeros.img")});
    EXPECT_EQ(zeros.status, 1);
    EXPECT_TRUE(contains(zeros.err,
                         "zeros.img: the volume's first sector is no FAT or NTFS boot "
                         "sector"))
        << zeros.err;
}

}  // namespace
}  // namespace sectorama
