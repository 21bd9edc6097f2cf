// SPDX-License-Identifier: GPL-3.0-or-later
// The safe-boot entry on a real loop disk whose first partition is mounted as c: through its FUSE
// driver (this kernel has none for FAT or NTFS). Letters follow disk order, so the platform is
// shown a /sys/block that holds only the test's disk: its first partition is then c:, and nothing
// but that disk is written.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/linux/linux_platform.h"
#include "support/fuse_mount.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"
#include "system/boot_entry.h"
#include "xp_boot_ini.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

using test::kXpBootIni;

struct VolumeKind {
    const char* name;
    test::FuseKind fuse;
    std::vector<std::string> mkfs;  // the partition's node is appended
    uint8_t partitionType;
    uint32_t attributesAfter;  // what the driver keeps of read-only, hidden and system
};

void addAndRemoveOn(const VolumeKind& kind) {
    SCOPED_TRACE(kind.name);
    if (const std::string missing = test::missingLoopSupport({"losetup", "partx", "sfdisk"});
        !missing.empty())
        GTEST_SKIP() << missing;
    if (const std::string missing = test::missingFuseSupport(kind.fuse); !missing.empty())
        GTEST_SKIP() << missing;
    if (!test::haveTool(kind.mkfs.front())) GTEST_SKIP() << kind.mkfs.front() << " is missing";

    test::TempDir temp;
    const fs::path image = test::sparseImage(temp / "disk.img", 8 << 20);
    char table[64];
    std::snprintf(table, sizeof table, "start=2048, size=12288, type=%x\n", kind.partitionType);
    ASSERT_EQ(test::runTool({"sfdisk", "--quiet", image.string()}, table).exitCode, 0);
    test::LoopDevice loop(image);
    ASSERT_TRUE(loop.attached()) << loop.problem();
    ASSERT_TRUE(loop.addPartitions());
    std::vector<std::string> mkfs = kind.mkfs;
    mkfs.push_back(loop.partition(1));
    ASSERT_EQ(test::runTool(mkfs).exitCode, 0);

    const std::string disk = fs::path(loop.node()).filename().string();
    fs::create_directories(temp / "block");
    fs::create_directory_symlink(fs::path("/sys/block") / disk, temp / "block" / disk);
    LinuxPlatformOptions options;
    options.sysBlock = (temp / "block").string();
    options.settingsFile = (temp / "registry.ini").string();
    auto platform = makeLinuxPlatform(options);
    ASSERT_FALSE(platform->drives().empty());
    ASSERT_EQ(platform->identify(R"(\\.\c:)")->device, loop.partition(1));

    test::ScriptedMessages messages;
    fs::create_directories(temp / "work");
    std::ofstream(temp / "work/ormb.exe", std::ios::binary) << "MZ companion";
    EXPECT_EQ(addBootEntry(*platform, messages, (temp / "work").string()),
              BootEntryOutcome::NothingChanged)
        << "c: is not mounted yet";
    EXPECT_NE(messages.texts().back().find("Drive c: is not mounted"), std::string::npos);

    test::FuseMount mount(kind.fuse, loop.partition(1), temp / "c");
    ASSERT_TRUE(mount.mounted()) << mount.problem();
    std::ofstream(temp / "c/boot.ini", std::ios::binary) << kXpBootIni;
    messages.shown.clear();
    ASSERT_EQ(addBootEntry(*platform, messages, (temp / "work").string()), BootEntryOutcome::Added)
        << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(test::readText(temp / "c/boot.ini"),
              std::string(kXpBootIni) +
                  "\r\nmulti(0)disk(0)rdisk(0)partition(1)\\WINDOWS=\"Quillfen Sectorama\" "
                  "/safeboot:minimal(alternateshell)\r\n");
    EXPECT_EQ(test::readText(temp / "c/boot.zpv"), kXpBootIni);
    EXPECT_EQ(test::readText(temp / "c/ormb.exe"), "MZ companion");
    EXPECT_EQ(platform->fileAttributes(R"(c:\boot.ini)").attributes, kind.attributesAfter);

    ASSERT_EQ(removeBootEntry(*platform, messages), BootEntryOutcome::Removed)
        << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(test::readText(temp / "c/boot.ini"), kXpBootIni);
    EXPECT_EQ(platform->fileAttributes(R"(c:\boot.ini)").attributes, kind.attributesAfter);
    EXPECT_FALSE(fs::exists(temp / "c/boot.zpv"));
    EXPECT_FALSE(fs::exists(temp / "c/ormb.exe"));
    EXPECT_FALSE(fs::exists(temp / "c/~boot.ini"));
}

// fusefat keeps no attribute bits and refuses a mode change: the entry works without them.
TEST(BootEntryLoop, Fat32MountedWithFusefat) {
    addAndRemoveOn({"FAT32", test::FuseKind::Fat, {"mkfs.vfat", "-F", "32"}, 0x0c, 0});
}

// ntfs-3g keeps all three bits in the file's NTFS attributes.
TEST(BootEntryLoop, NtfsMountedWithNtfs3g) {
    addAndRemoveOn({"NTFS", test::FuseKind::Ntfs, {"mkntfs", "-F", "-Q", "-q"}, 0x07, 7});
}

}  // namespace
}  // namespace sectorama
