// SPDX-License-Identifier: GPL-3.0-or-later
// A restore that does not finish leaves the restore marker in the volume's sector 0: no FAT or
// NTFS reader takes it for a file system, the drive list and the analysis say what it is, and the
// restore panel takes the volume for what it held before, so that the image can go onto it again.
#include <gtest/gtest.h>

#include "fsanalysis/cluster_analysis.h"
#include "imaging/real_volumes.h"
#include "imaging/restore_choice.h"
#include "platform/linux/fs_names.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/volume/restore_marker.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::kMiB;

std::vector<uint8_t> markerBytes(const RestoreMarker& marker) {
    const auto sector = restoreMarkerSector(marker);
    return {sector.begin(), sector.end()};
}

TEST(RestoreMarker, RecordsTheFormerFileSystem) {
    for (const RestoreMarker& m :
         {RestoreMarker{"NTFS", 30000000}, RestoreMarker{"FAT32", 65535}, RestoreMarker{"", 0}}) {
        SCOPED_TRACE(m.formerFileSystem);
        const std::optional<RestoreMarker> read = readRestoreMarker(markerBytes(m));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->formerFileSystem, m.formerFileSystem);
        EXPECT_EQ(read->formerSectors, m.formerSectors);
    }
    std::vector<uint8_t> other = markerBytes({"NTFS", 1});
    EXPECT_FALSE(readRestoreMarker(std::span(other).first(511))) << "a short sector";
    other[0] = 'X';
    EXPECT_FALSE(readRestoreMarker(other)) << "another first byte";
    EXPECT_FALSE(readRestoreMarker(std::vector<uint8_t>(512, 0)));
}

// What the drive list's probe (libblkid), ntfs-3g's library (as its driver mounts a volume) and
// mtools and fsck.fat make of real volumes whose sector 0 is the marker: no file system.
TEST(RestoreMarker, NoFileSystemReaderTakesAMarkedVolumeForOne) {
    const std::string missing = test::missingTools(
        {"mkntfs", "ntfscp", "ntfscat", "mkfs.vfat", "mcopy", "mtype", "fsck.fat"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    test::TempDir temp;
    const std::vector<test::TestFile> files{{"README.TXT", 2500}};
    for (const bool ntfs : {true, false}) {
        SCOPED_TRACE(ntfs ? "NTFS" : "FAT32");
        const fs::path volume = temp / (ntfs ? "ntfs.img" : "fat.img");
        if (ntfs) {
            test::makeNtfs(volume, 4 * kMiB, temp.path(), files);
        } else {
            test::makeFat32(volume, 34 * kMiB, temp.path(), files);
        }
        ASSERT_TRUE(probeFileSystem(volume.string()));
        ASSERT_EQ(test::readBack(ntfs, volume, files[0]), test::contentOf(files[0]));

        test::writeAt(volume, 0, markerBytes({ntfs ? "NTFS" : "FAT32", 8191}));
        EXPECT_FALSE(probeFileSystem(volume.string()));
        EXPECT_TRUE(test::readBack(ntfs, volume, files[0]).starts_with("(")) << "read anyway";
        if (!ntfs) {
            EXPECT_NE(test::runTool({"fsck.fat", "-n", volume.string()}).exitCode, 0);
        }
    }
}

// d: holds the marker of a restore onto its former NTFS. The drive list and the analysis say so,
// the restore panel takes it for that NTFS, and a restore onto it completes: then d: is its
// ordinary self again.
TEST(InterruptedRestore, TheDriveListTheAnalysisAndTheRestoreKnowIt) {
    const std::string missing = test::missingTools({"mkntfs", "ntfscp", "ntfscat"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    test::TempDir dir;
    fs::create_directories(dir / "volumes");
    const fs::path volume = dir / "volumes/d.img";
    const fs::path image = dir / "d.RAWC";
    const std::vector<test::TestFile> files{{"README.TXT", 2500}};
    test::makeNtfs(volume, 2 * kMiB, dir.path());
    test::makeNtfs(image, 2 * kMiB, dir.path(), files);
    test::writeAt(volume, 0, markerBytes({"NTFS", 4095}));
    test::MachineBuilder machine(dir.path());
    machine.setMachine("safe_mode", "yes");
    machine.addImageVolume('d', volume, {{"label", "DATA"}});
    machine.write();
    const std::string machineDir = dir.path().string();

    const auto drives = test::cli({"--machine", machineDir, "drives"});
    EXPECT_EQ(drives.status, 0) << drives.err;
    EXPECT_TRUE(drives.out.starts_with("d: [an interrupted restore]  -")) << drives.out;

    const auto analysed = test::cli({"--machine", machineDir, "analyse", "d:"});
    EXPECT_EQ(analysed.status, 1);
    EXPECT_NE(analysed.err.find("error: " + interruptedRestoreText("d:") + "\n"), std::string::npos)
        << analysed.err;
    EXPECT_EQ(interruptedRestoreText("d:"),
              "d: holds an interrupted restore: a restore onto it stopped before its end, so its "
              "file system is incomplete and nothing mounts it. Restore an image onto it in full.");

    VirtualLoad loaded = loadVirtualMachine(machineDir);
    ASSERT_TRUE(loaded.platform) << loaded.error;
    test::ScriptedMessages messages;
    RestoreChoice choice;
    DetailRows details{{"stale", "row"}};
    chooseRestoreDestination(*loaded.platform, messages, choice, "d:", details);
    EXPECT_EQ(choice.plan.destination.kind, VolumeKind::Ntfs);
    EXPECT_EQ(choice.plan.destination.fileSystemSectors, 4095);
    EXPECT_TRUE(details.empty());
    EXPECT_TRUE(messages.shown.empty());

    const auto restored =
        test::cli({"--machine", machineDir, "image", "restore", image.string(), "d:", "--yes"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(test::readBack(true, volume, files[0]), test::contentOf(files[0]));
    EXPECT_TRUE(test::cli({"--machine", machineDir, "drives"}).out.starts_with("d: [DATA]  NTFS"));
}

}  // namespace
}  // namespace sectorama
