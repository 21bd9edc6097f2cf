// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli map show and image verify: exit statuses, messages and JSON; the checksum caught
// a byte changed in an image's FAT; nothing read from what is not a regular file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/platform_factory.h"
#include "rescue/image_checksum.h"
#include "support/cli_run.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/small_volumes.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

constexpr uint64_t kImageSectors = 2048;  // 1 MiB: 32 blocks of 32 KiB

// A virtual machine whose files are host files; the image lies on file.bad with an unreadable
// sector, and as the host file c.RAWC without one.
struct Machine {
    Machine() {
        const fs::path image = dir / "c.RAWC";
        test::sparseImage(image, kImageSectors * 512);
        test::writeFatAllocation(image, kImageSectors, 600);
        fs::copy_file(image, dir / "bad.RAWC");
        test::MachineBuilder machine(dir.path());
        machine.addFile("bad.RAWC", "bad.RAWC", {{"unreadable", "1500"}});
        machine.write();
    }
    CliRun run(std::vector<std::string> words) const {
        words.insert(words.begin(), {"--machine", dir.path().string()});
        return test::cli(words);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
    // FILE.sha256 as sha256sum writes it, run in the image's folder.
    void sha256sum(const char* name) const {
        const test::ToolResult sums =
            test::runTool({"env", "-C", dir.path().string(), "sha256sum", name});
        ASSERT_EQ(sums.exitCode, 0) << sums.output;
        std::ofstream(dir / (std::string(name) + ".sha256")) << sums.output;
    }
    test::TempDir dir;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ImageVerify, MatchMismatchAndNoChecksum) {
    Machine machine;
    machine.sha256sum("c.RAWC");
    const CliRun match = machine.run({"image", "verify", machine.file("c.RAWC")});
    EXPECT_EQ(match.status, 0) << match.err;
    EXPECT_EQ(match.out, machine.file("c.RAWC") + ": OK\n");

    // One byte of the FAT changed after the checksum was taken.
    std::vector<uint8_t> fat = test::readAt(machine.dir / "c.RAWC", 512 + 7, 1);
    fat[0] ^= 0x01;
    test::writeAt(machine.dir / "c.RAWC", 512 + 7, fat);
    const CliRun mismatch = machine.run({"image", "verify", machine.file("c.RAWC")});
    EXPECT_EQ(mismatch.status, 3);
    EXPECT_EQ(mismatch.out, machine.file("c.RAWC") + ": FAILED\n");
    EXPECT_TRUE(contains(mismatch.err, "does not match its checksum")) << mismatch.err;

    const CliRun json = machine.run({"image", "verify", machine.file("c.RAWC"), "--json"});
    EXPECT_EQ(json.status, 3);
    EXPECT_TRUE(contains(json.out, "\"match\": false, \"exitStatus\": 3}")) << json.out;

    const CliRun none = machine.run({"image", "verify", machine.file("other.RAWC")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(contains(none.err, "other.RAWC.sha256: no such checksum file")) << none.err;
}

TEST(ImageVerify, AChecksumFileThatCannotBeUsedOrAnImageThatCannotBeRead) {
    Machine machine;
    const std::string digit64(64, '0');
    struct Case {
        const char* image;
        std::string sums;
        const char* says;
    };
    const std::vector<Case> cases{
        {"c.RAWC", "not a checksum\n", "c.RAWC.sha256: line 1: not a SHA-256 line"},
        {"c.RAWC", digit64 + "  a.RAWC\n" + digit64 + "  b.RAWC\n", "no checksum for c.RAWC"},
        {"c.RAWC", "", "no checksum for c.RAWC"},
        {"missing.RAWC", digit64 + "  missing.RAWC\n", "missing.RAWC: cannot be opened"},
        {"bad.RAWC", digit64 + "  bad.RAWC\n", "bad.RAWC: cannot be read at byte 768000"},
    };
    for (const Case& c : cases) {
        std::ofstream(machine.dir / (std::string(c.image) + ".sha256")) << c.sums;
        const CliRun run = machine.run({"image", "verify", machine.file(c.image)});
        EXPECT_EQ(run.status, 1) << c.image << c.sums;
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
    }
    // A checksum file that is a device, or one too long to be one, is not read to its end.
    fs::create_symlink("/dev/zero", machine.dir / "z.RAWC.sha256");
    const CliRun device = machine.run({"image", "verify", machine.file("z.RAWC")});
    EXPECT_EQ(device.status, 1);
    EXPECT_TRUE(contains(device.err, "z.RAWC.sha256")) << device.err;
}

// The renamed pair: an image and its checksum file renamed together still verify.
TEST(ImageVerify, TheOnlyLineServesARenamedImage) {
    Machine machine;
    machine.sha256sum("c.RAWC");
    fs::rename(machine.dir / "c.RAWC", machine.dir / "d.RAWC");
    fs::rename(machine.dir / "c.RAWC.sha256", machine.dir / "d.RAWC.sha256");
    EXPECT_EQ(machine.run({"image", "verify", machine.file("d.RAWC")}).status, 0);
}

TEST(ImageVerify, ReportsProgressPerBlockAndStopsOnAbort) {
    Machine machine;
    auto platform = makePlatform(machine.dir.path().string()).platform;
    ASSERT_TRUE(platform);
    test::RecordingView view;
    const ImageHash whole = hashImageFile(*platform, machine.file("c.RAWC"), view);
    ASSERT_TRUE(whole.digest) << whole.problem;
    EXPECT_EQ(view.progressMax, 32);
    EXPECT_EQ(view.progressValue, 32);

    test::RecordingView aborting;
    aborting.onPump = [&](int) { aborting.abortField = true; };
    // A file of several reads: the abort after the first one stops the rest.
    test::sparseImage(machine.dir / "big.RAWC", 3 << 20);
    const ImageHash stopped = hashImageFile(*platform, machine.file("big.RAWC"), aborting);
    EXPECT_TRUE(stopped.aborted);
    EXPECT_FALSE(stopped.digest);
    EXPECT_EQ(aborting.pumps, 1);
    EXPECT_EQ(aborting.progressValue, 32);
    EXPECT_EQ(aborting.progressMax, 96);
}

TEST(MapShow, RefusesAMalformedMapOrWhatIsNoMap) {
    Machine machine;
    std::ofstream(machine.dir / "gap.map") << "# made by hand\n0x0 + 1\n0x0 0x10 +\n0x20 0x10 -\n";
    const CliRun gap = machine.run({"map", "show", machine.file("gap.map")});
    EXPECT_EQ(gap.status, 1);
    EXPECT_EQ(gap.out, "");
    EXPECT_EQ(gap.err, "sectorama-cli map show: " + machine.file("gap.map") +
                           ": line 4: the block does not start where the one before ends (at "
                           "0x00000010)\n");

    const CliRun missing = machine.run({"map", "show", machine.file("none.map")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(contains(missing.err, "none.map: ")) << missing.err;

    const CliRun device = machine.run({"map", "show", "/dev/zero"});
    EXPECT_EQ(device.status, 1);
    EXPECT_TRUE(contains(device.err, "/dev/zero: ")) << device.err;

    EXPECT_EQ(machine.run({"map", "show"}).status, 2);
    EXPECT_EQ(machine.run({"map", "show", "a.map", "b.map"}).status, 2);
}

}  // namespace
}  // namespace sectorama
