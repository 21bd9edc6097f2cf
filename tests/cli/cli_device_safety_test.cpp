// SPDX-License-Identifier: GPL-3.0-or-later
// The command line and devices in use: a run that writes refuses with the reason and exit status
// 1, writing nothing; a run that only reads goes on and warns that what it made may be
// inconsistent.
#include <gtest/gtest.h>

#include <fstream>

#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::cli;
using test::TempDir;

// c: a 16 MiB FAT16 volume made by mkfs.vfat, d: a copy of it; both mounted elsewhere. Disks 0
// and 1 hold 64 sectors each; disk 1 refuses the lock.
struct InUseMachine {
    InUseMachine() {
        test::MachineBuilder machine(dir.path());
        for (const char* name : {"c", "d"}) {
            const auto image = dir / (std::string("volumes/") + name + ".img");
            std::ofstream(image, std::ios::binary).close();
            std::filesystem::resize_file(image, 16 << 20);
            ok = test::runTool({"mkfs.vfat", "-F", "16", "-n", "SMALL", image.string()}).exitCode ==
                     0 &&
                 ok;
        }
        machine.addImageVolume('c', "volumes/c.img", {{"mounted", "/media/c"}});
        machine.addImageVolume('d', "volumes/d.img", {{"mounted", "/media/d"}});
        machine.addDisk(0, 64);
        machine.addDisk(1, 64, {}, {{"lock", "refuse"}});
        machine.write();
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return cli(args);
    }
    TempDir dir;
    bool ok = true;
};

TEST(CliDeviceSafety, WritingRunsRefuseReadingRunsWarn) {
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
    InUseMachine m;
    ASSERT_TRUE(m.ok);
    const std::string image = (m.dir / "c.RAWC").string();

    const auto created = m.run({"image", "create", "c:", image, "--complete"});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_NE(
        created.err.find("warning: c: (" + (m.dir / "volumes/c.img").string() +
                         ") is in use (c: is mounted on /media/c): what is read from it may change "
                         "meanwhile, so the image or copy may be inconsistent.\n"),
        std::string::npos)
        << created.err;

    const auto volumeBefore = test::readText(m.dir / "volumes/d.img");
    const auto restored = m.run({"image", "restore", image, "d:", "--yes"});
    EXPECT_EQ(restored.status, 1);
    EXPECT_NE(restored.err.find("is in use. Nothing was written to it."), std::string::npos)
        << restored.err;
    EXPECT_NE(restored.err.find("d: is mounted on /media/d"), std::string::npos) << restored.err;
    EXPECT_EQ(restored.err.find("sectors to read:"), std::string::npos) << restored.err;
    EXPECT_TRUE(test::readText(m.dir / "volumes/d.img") == volumeBefore);

    const auto copied = m.run({"disk", "copy", "0", "1", "--yes"});
    EXPECT_EQ(copied.status, 1);
    EXPECT_NE(
        copied.err.find(R"(\\.\PhysicalDrive1 ()" + (m.dir / "disks/disk1.img").string() +
                        ") could not be locked for exclusive access. Nothing was written to it."),
        std::string::npos)
        << copied.err;
    EXPECT_EQ(copied.err.find("Number of sectors to image:"), std::string::npos) << copied.err;
}

}  // namespace
}  // namespace sectorama
