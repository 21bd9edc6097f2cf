// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/cli.h"
#include "diagnostics/smart_status.h"
#include "platform/common/run_and_wait.h"
#include "platform/virtual/demo_machine.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::TempDir;

// The outcome of one in-process run of the command line: its exit status and what it wrote to
// standard output and to standard error, kept apart so each can be checked on its own.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line in this process, catching both streams in fresh string streams so each run
// starts with empty output and nothing reaches the terminal. It adds no --machine option; each
// caller names the machine folder itself.
CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::runCli(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(CliDisks, ListsDisksAndDrivesAsTextAndJson) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // Disk 0 holds 255 * 63 * 2 = 32130 sectors, exactly two cylinders of 255 heads and 63 sectors
    // per track, with one partition (0x07) from sector 63, 16002 sectors long.
    machine.addDisk(0, 255 * 63 * 2, {{0x07, 63, 16002}});
    // The image of disk 1 has only 2048 sectors, but machine.ini gives it the geometry 9729/255/63
    // and a model; the listing reports 9729 * 255 * 63 = 156296385 sectors, so the total follows
    // the given geometry, not the image's length.
    machine.addDisk(1, 2048, {}, {{"geometry", "9729/255/63"}, {"model", "WDC WD800JB"}});
    machine.addPartitionVolume('c', 0, 1, {{"label", "SYSTEM"}, {"fs", "ntfs"}});
    machine.write();
    const std::string m = dir.path().string();
    const std::string disk0 = machine.diskImage(0).string();
    const std::string disk1 = machine.diskImage(1).string();

    // A virtual machine's device is its image file; a model only where machine.ini gives one.
    CliRun text = cli({"--machine", m, "disks"});
    // Sizes: 32130 * 512 = 16450560 bytes, 15.69 MiB, printed "Mb"; 156296385 * 512 bytes is 74.53
    // GiB, printed "Gb". Columns are two spaces apart and the model column appears only for disk
    // 1.
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(
        text.out,
        "0  cylinders 2  heads 255  sectors/track 63  total sectors 32130  15.69 Mb  " + disk0 +
            "\n" +
            "1  cylinders 9729  heads 255  sectors/track 63  total sectors 156296385  74.53 Gb  " +
            disk1 + "  WDC WD800JB\n");

    // find rather than equality checks just disk 1's object, with the same values as the text line
    // plus bytesPerSector 512.
    CliRun json = cli({"--machine", m, "disks", "--json"});
    EXPECT_NE(json.out.find(
                  R"({"number": 1, "cylinders": 9729, "heads": 255, "sectorsPerTrack": 63, )"
                  R"("bytesPerSector": 512, "totalSectors": 156296385, "sizeText": "74.53 Gb", )"
                  R"("device": ")" +
                  disk1 + R"(", "model": "WDC WD800JB"})"),
              std::string::npos)
        << json.out;

    // The entry joins the letter and the label from machine.ini, fsName shows the fs value in
    // capitals, and the device is disk 0's image because c: is partition 1 of disk 0.
    CliRun drives = cli({"--machine", m, "drives", "--json"});
    EXPECT_EQ(drives.out,
              "[\n  {\"drive\": \"c:\", \"entry\": \"c: [SYSTEM]\", \"fsName\": \"NTFS\", "
              "\"device\": \"" +
                  disk0 + "\"}\n]\n");
    EXPECT_EQ(cli({"--machine", m, "drives"}).out, "c: [SYSTEM]  NTFS  " + disk0 + "\n");
}

// A partition that runs to a disk's last sector is copied whole only when the total counts it.
TEST(CliDisks, TheTotalIsTheRealCapacity) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 616448);  // 301 MiB, not whole cylinders
    machine.write();
    // 616448 / (255 * 63 = 16065) is 38.37, so 38 whole cylinders are shown, yet the total stays
    // 616448 rather than 38 * 16065 = 610470; 616448 * 512 bytes is exactly 301.00 MiB.
    const CliRun text = cli({"--machine", dir.path().string(), "disks"});
    EXPECT_EQ(text.out,
              "0  cylinders 38  heads 255  sectors/track 63  total sectors 616448  301.00 Mb  " +
                  machine.diskImage(0).string() + "\n");
}

// Status 2 marks usage errors: an unknown command, --machine without its folder, a word that disks
// does not take. Status 1 marks a machine that cannot be read or a disk listing that fails.
TEST(CliDisks, ExitStatusesForUsageMachineAndFatalEnumeration) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // open=denied makes disk 0 fail to open, so listing the disks fails as a whole and the reason
    // goes to standard error.
    machine.addDisk(0, 2048, {}, {{"open", "denied"}});
    machine.write();
    EXPECT_EQ(cli({"frobnicate"}).status, 2);
    EXPECT_EQ(cli({"--machine"}).status, 2);
    EXPECT_EQ(cli({"--machine", dir.path().string(), "disks", "extra"}).status, 2);
    const CliRun missing = cli({"--machine", (dir / "none").string(), "disks"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("machine.ini: cannot be read"), std::string::npos);
    const CliRun denied = cli({"--machine", dir.path().string(), "disks"});
    EXPECT_EQ(denied.status, 1);
    EXPECT_EQ(denied.err, "error: Error getting physical drive information:\nPermission denied\n");
}

// A build that fails removes what it made; what the folder held before is never its to remove.
TEST(DemoMachine, RefusesAFolderThatHoldsWhatItWouldMake) {
    TempDir dir;
    std::filesystem::create_directories(dir / "demo/disks");
    // A file that is there before the build; it must come through the refused build unchanged.
    std::ofstream(dir / "demo/disks/keep.img") << "the user's own";
    std::ostringstream progress;
    // The outcome comes back in ok and error; the build's progress text goes to the given stream.
    const auto result = createDemoMachine(dir / "demo", progress);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              (dir / "demo/disks").string() + ": already there; choose an empty folder");
    EXPECT_EQ(test::readText(dir / "demo/disks/keep.img"), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(dir / "demo/machine.ini"));
}

TEST(DemoMachine, BuildsThreeDisksWithFormattedVolumes) {
    // The build runs all five tools to format and fill the demo volumes; without any one of them
    // the test is skipped, not failed.
    for (const char* tool : {"mkntfs", "ntfscp", "mkfs.vfat", "mcopy", "mmd"}) {
        if (!test::haveTool(tool))
            GTEST_SKIP() << tool << " is not installed; cannot build the demo machine";
    }
    TempDir dir;
    std::ostringstream progress;
    const auto result = createDemoMachine(dir / "demo", progress);
    ASSERT_TRUE(result.ok) << result.error;
    // The folder must load as a virtual machine on its own, since the S.M.A.R.T. queries below run
    // against that platform.
    VirtualLoad loaded = loadVirtualMachine((dir / "demo").string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    const CliRun disks = cli({"--machine", (dir / "demo").string(), "disks"});
    const std::string images = (dir / "demo/disks").string();
    // 530145 = 33 * 16065 and 144585 = 9 * 16065, so each demo disk is whole cylinders; 530145 *
    // 512 bytes is 258.86 MiB and 144585 * 512 bytes is 70.60 MiB.
    EXPECT_EQ(
        disks.out,
        "0  cylinders 33  heads 255  sectors/track 63  total sectors 530145  258.86 Mb  " + images +
            "/disk0.img\n"
            "1  cylinders 33  heads 255  sectors/track 63  total sectors 530145  258.86 Mb  " +
            images +
            "/disk1.img\n"
            "2  cylinders 9  heads 255  sectors/track 63  total sectors 144585  70.60 Mb  " +
            images + "/disk2.img\n");
    // Disks 0 and 2 carry drives that answer S.M.A.R.T. queries; disk 2's reallocated sectors
    // grow between its first and second query.
    test::ScriptedMessages messages;
    // Queries one disk with a fixed zero time; messages collects what the query would show the
    // user, which must stay empty.
    const auto query = [&](int n) {
        return querySmartStatus(*loaded.platform, messages, n, std::chrono::sys_seconds{});
    };
    const SmartStatus healthy = query(0);
    ASSERT_TRUE(healthy.evaluation && healthy.query.identify.identity);
    // The model is a 40-character ATA identify field padded with spaces: 14 characters of name and
    // 26 spaces.
    EXPECT_EQ(healthy.query.identify.identity->model, "Demo HDD QD250" + std::string(26, ' '));
    EXPECT_EQ(healthy.evaluation->reallocatedSectors, 0u);
    EXPECT_FALSE(query(1).evaluation);
    // Two queries of disk 2 in a row give 300 and then 316, so each query reads the drive afresh.
    EXPECT_EQ(query(2).evaluation->reallocatedSectors, 300u);
    EXPECT_EQ(query(2).evaluation->reallocatedSectors, 316u);
    EXPECT_TRUE(messages.shown.empty());
    const auto disk0 = (dir / "demo/disks/disk0.img");
    // Bytes 3 to 10 of a boot sector hold its OEM name; the partition at sector 2048 of disk 0
    // carries NTFS's.
    EXPECT_EQ(test::readAt(disk0, 2048 * 512 + 3, 8),
              std::vector<uint8_t>({'N', 'T', 'F', 'S', ' ', ' ', ' ', ' '}));
    // Offset 82 of a FAT32 boot sector holds its file-system type text, so the partition at sector
    // 329728 is FAT32.
    const auto fat32 = test::readAt(disk0, 329728ull * 512 + 82, 8);
    EXPECT_EQ(std::string(fat32.begin(), fat32.end()), "FAT32   ");
    // A second build into the same folder is refused now that machine.ini is there.
    EXPECT_EQ(createDemoMachine(dir / "demo", progress).error,
              (dir / "demo/machine.ini").string() + ": a machine is already there");
}

// Sets PATH for the life of the object.
class PathSetting {
  public:
    // The optional keeps apart a PATH that was unset from one that was empty, so the destructor
    // can restore either.
    explicit PathSetting(const std::string& path) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    // Puts back exactly the state before: the old value, or no PATH at all.
    ~PathSetting() {
        if (old_)
            ::setenv("PATH", old_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    // Without copies only one object restores PATH; a copy would restore it a second time,
    // possibly after a later change.
    PathSetting(const PathSetting&) = delete;
    PathSetting& operator=(const PathSetting&) = delete;

  private:
    std::optional<std::string> old_;
};

// On a stock install some of the tools the build runs are missing: the error names the tool and
// the package to install, and the folder is left as it was.
TEST(DemoMachine, AMissingToolIsNamedWithItsPackage) {
    const std::vector<std::string> tools = {"mkntfs", "ntfscp", "mkfs.vfat", "mcopy", "mmd"};
    for (const std::string& tool : tools) {
        if (!test::haveTool(tool))
            GTEST_SKIP() << tool << " is not installed; the others cannot be shown missing";
    }
    struct Row {
        const char* missing;
        const char* package;
    };
    // mkntfs, ntfscp and mkfs.vfat are found in sbin whatever PATH says.
    const Row rows[] = {{"mmd", "mtools"}, {"mcopy", "mtools"}};
    // For each row, a bin folder holds links to every tool but the missing one, and PATH is
    // narrowed to that folder alone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.missing);
        TempDir dir;
        std::filesystem::create_directories(dir / "bin");
        for (const std::string& tool : tools) {
            // findProgram runs before PATH is narrowed, so the links point at the installed
            // programs.
            if (tool != row.missing)
                std::filesystem::create_symlink(findProgram(tool), dir / "bin" / tool);
        }
        std::filesystem::create_directories(dir / "demo");
        // The narrowed PATH lasts only to the end of this loop pass, so the next row and later
        // tests see the old one.
        const PathSetting path((dir / "bin").string());
        const CliRun run = cli({"machine", "create", (dir / "demo").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string(row.missing) +
                               " could not be started: install the Debian package " + row.package),
                  std::string::npos)
            << run.err;
        // The demo folder, empty before the run, is still empty after the failed build.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "demo"));
    }
}

}  // namespace
}  // namespace sectorama
