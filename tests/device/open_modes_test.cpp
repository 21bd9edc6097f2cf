#include <gtest/gtest.h>

#include "device/device_paths.h"
#include "device/open_modes.h"
#include "device/volume_lock.h"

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

TEST(OpenModes, TableHoldsTheAccessShareAndCreationOfEveryMode) {
    struct Row {
        OpenMode mode;
        uint32_t access, share, creation, flags;
        bool retry;
    };
    const Row rows[] = {
        {OpenMode::modeQuery, 0, 3, 3, 0, false},
        {OpenMode::modeRead, 0x80000000u, 3, 3, 0, false},
        {OpenMode::modeWrite, 0x40000000u, 3, 3, 0, false},
        {OpenMode::modeCopyTarget, 0x40000000u, 3, 4, 0, true},
        {OpenMode::modeImageCreate, 0xC0000000u, 0, 4, 0x80, false},
        {OpenMode::modeImageOpen, 0xC0000000u, 0, 3, 0x80, false},
        {OpenMode::modeSmart, 0xC0000000u, 3, 3, 0, false},
        {OpenMode::modeSmartLegacy, 0, 0, 1, 0, false},
    };
    for (const Row& row : rows) {
        const OpenModeRow& entry = openModeRow(row.mode);
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.request.desiredAccess, row.access);
        EXPECT_EQ(entry.request.shareMode, row.share);
        EXPECT_EQ(entry.request.creation, row.creation);
        EXPECT_EQ(entry.request.flagsAndAttributes, row.flags);
        EXPECT_EQ(entry.retryOpenExisting, row.retry);
    }
}

}  // namespace
}  // namespace sectorama
