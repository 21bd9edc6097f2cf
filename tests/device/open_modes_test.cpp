// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/device_paths.h"
#include "device/open_modes.h"
#include "device/volume_lock.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

TEST(DevicePaths, FormsOfVolumeAndDiskPaths) {
    EXPECT_EQ(volumePath("c:"), R"(\\.\c:)");
    EXPECT_EQ(diskPath("1"), R"(\\.\PhysicalDrive1)");
    EXPECT_EQ(diskPathUpper(12), R"(\\.\PHYSICALDRIVE12)");
    EXPECT_EQ(driveOf("c: [SYSTEM]"), "c:");
    EXPECT_EQ(driveOf("a"), "a");
}

TEST(ControlCode, LockVolumeIsThePublishedValue) {
    EXPECT_EQ(ctlCode(9, 6, 0, 0), 0x00090018u);
    EXPECT_EQ(ctlCode(7, 0, 0, 0), 0x00070000u);   // IOCTL_DISK_GET_DRIVE_GEOMETRY
    EXPECT_EQ(ctlCode(9, 27, 3, 0), 0x0009006Fu);  // FSCTL_GET_VOLUME_BITMAP
}

// What each open lets its caller do, seen through the handle it gives: on a volume (read, write,
// or refused as no image file), on a file that does not exist yet (made or refused), and on a file
// it holds (whether a reader may open it beside).
TEST(OpenModes, EachModeReadsWritesCreatesAndSharesAsItsUseNeeds) {
    struct Case {
        OpenMode mode;
        bool opensVolume, reads, writes, createsMissingFile, letsReadersIn;
    };
    const Case cases[] = {
        {OpenMode::modeQuery, true, false, false, false, true},
        {OpenMode::modeRead, true, true, false, false, true},
        {OpenMode::modeWrite, true, false, true, false, true},
        {OpenMode::modeCopyTarget, true, false, true, true, true},
        {OpenMode::modeImageCreate, false, false, false, true, false},
        {OpenMode::modeImageOpen, false, false, false, false, false},
        {OpenMode::modeSmart, true, true, true, false, true},
        {OpenMode::modeSmartLegacy, false, false, false, true, false},
    };
    test::TempDir dir;
    test::MachineBuilder machine(dir.path());
    machine.addImageVolume('c', machine.addDisk(0, 64));
    machine.write();
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    Platform& platform = *loaded.platform;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(openModeRow(c.mode).name);
        ++n;
        std::vector<uint8_t> sector(512, 0x5A);
        OpenResult volume = openDevice(platform, R"(\\.\c:)", c.mode);
        ASSERT_EQ(volume.ok(), c.opensVolume);
        if (volume.ok()) {
            EXPECT_EQ(volume.handle->read(sector) == sector.size(), c.reads);
            ASSERT_TRUE(volume.handle->seek(0));
            EXPECT_EQ(volume.handle->write(sector) == sector.size(), c.writes);
        }

        const std::filesystem::path missing = dir / ("new" + std::to_string(n) + ".img");
        OpenResult made = openDevice(platform, missing.string(), c.mode);
        EXPECT_EQ(made.ok(), c.createsMissingFile);
        EXPECT_EQ(std::filesystem::exists(missing), c.createsMissingFile);

        // The file this mode holds: the one it made, or one that was there before.
        const std::filesystem::path heldFile =
            made.ok() ? missing : dir / ("old" + std::to_string(n) + ".img");
        if (!made.ok()) std::ofstream(heldFile) << std::string(512, 'x');
        OpenResult held =
            made.ok() ? std::move(made) : openDevice(platform, heldFile.string(), c.mode);
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(openDevice(platform, heldFile.string(), OpenMode::modeRead).ok(),
                  c.letsReadersIn);
    }
}

}  // namespace
}  // namespace sectorama
