// SPDX-License-Identifier: GPL-3.0-or-later
// Where an image may be written: file systems that hold files over 4 GiB only.
#include <gtest/gtest.h>

#include "imaging/image_creation_plan.h"
#include "imaging/image_destination.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::ScriptedMessages;
using test::TempDir;

TEST(ImageDestination, FileSystemsThatHoldLargeFiles) {
    for (const char* fs :
         {"NTFS", "EXFAT", "EXT2", "EXT3", "EXT4", "XFS", "BTRFS", "TMPFS", "ntfs", "FUSEBLK"}) {
        EXPECT_TRUE(holdsLargeFiles(fs)) << fs;
    }
    for (const char* fs :
         {"FAT", "FAT12", "FAT16", "FAT32", "VFAT", "MSDOS", "CDFS", "", "SOMETHINGNEW"}) {
        EXPECT_FALSE(holdsLargeFiles(fs)) << fs;
    }
}

// On a virtual machine a path is judged by the volume it lies on: a drive path by its letter, a
// host path under a volume's root folder by that volume, any other by the host's file system.
TEST(ImageDestination, ChoosingAFileOnAVirtualMachine) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 4096, {{0x07, 64, 1024}, {0x0C, 1088, 1024}});
    std::filesystem::create_directories(dir / "drives/c");
    std::filesystem::create_directories(dir / "drives/d");
    machine.addPartitionVolume('c', 0, 1, {{"fs", "NTFS"}, {"root", "drives/c"}});
    machine.addPartitionVolume('d', 0, 2, {{"fs", "FAT32"}, {"root", "drives/d"}});
    machine.write();
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    const bool hostHoldsLargeFiles =
        holdsLargeFiles(platform->pathFsName((dir / "x.RAWT").string()));
    struct Case {
        std::string path;
        bool accepted;
    };
    const Case cases[] = {
        {R"(c:\images\sys.RAWC)", true},
        {R"(d:\images\sys.RAWC)", false},
        {(dir / "drives/c/sys.RAWT").string(), true},
        {(dir / "drives/d/sub/sys.RAWT").string(), false},
        {(dir / "elsewhere.RAWT").string(), hostHoldsLargeFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedMessages messages;
        EXPECT_EQ(chooseImageDestination(*platform, messages, c.path), c.accepted ? c.path : "");
        if (c.accepted) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].title, "Select a different location");
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
            EXPECT_EQ(messages.shown[0].text,
                      "You can only save image file TO NTFS partitions!    \r\n\r\n"
                      "Due to the fact that FAT and FAT32 do not support   \r\n"
                      "file larger than 2 and 4 Gb, and the fact that      \r\n"
                      "image files can grow quite large, Sectorama will    \r\n"
                      "only write to NTFS partitions.");
        }
    }
}

TEST(ImageCreationPlan, FilterNextAndTheSectorCount) {
    ImageCreationPlan plan;
    plan.kind = ImageKind::Truncated;
    plan.sizes = ImageSizes{2880, 1234};
    EXPECT_EQ(imageFileFilter(plan.kind), "RAW Image Truncated (*.RAWT)|*.RAWT");
    EXPECT_EQ(sectorsToImage(plan), 1234);
    plan.kind = ImageKind::Complete;
    EXPECT_EQ(imageFileFilter(plan.kind), "RAW Image Complete (*.RAWC)|*.RAWC");
    EXPECT_EQ(sectorsToImage(plan), 2880);
    plan.sizes->completeSectors = -5;  // a damaged NTFS boot sector's count
    EXPECT_EQ(sectorsToImage(plan), 0);
    plan.sizes->completeSectors = 2880;
    plan.kind.reset();
    EXPECT_EQ(imageFileFilter(plan.kind), "");
    EXPECT_EQ(sectorsToImage(plan), 0);

    ScriptedMessages messages;
    EXPECT_FALSE(createImageNext(messages, plan));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select an image file first! "}));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    plan.imagePath = "/tmp/x.RAWT";
    // Neither option checked: nothing to image.
    EXPECT_FALSE(createImageNext(messages, plan));
    EXPECT_EQ(messages.shown.back().text, kNothingToImage);
    EXPECT_EQ(messages.shown.back().icon, MsgIcon::Warning);
    plan.kind = ImageKind::Truncated;
    EXPECT_TRUE(createImageNext(messages, plan));
    EXPECT_EQ(messages.shown.size(), 2u);
    plan.sizes.reset();  // no analysis
    EXPECT_FALSE(createImageNext(messages, plan));
    EXPECT_EQ(messages.shown.back().text, kNothingToImage);
}

}  // namespace
}  // namespace sectorama
