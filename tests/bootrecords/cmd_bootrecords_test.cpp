// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli mbr|bootsector backup|restore: usage, the question before a restore, statuses.
#include <gtest/gtest.h>

#include "bootrecords/boot_record_fixture.h"
#include "support/cli_run.h"

namespace sectorama {
namespace {

using test::BootRecordMachine;

// Runs sectorama-cli against the fixture's virtual machine rather than the real system: each run
// gets --machine and the machine's folder put in front, so the command sees the disk images the
// fixture wrote.
struct CliMachine : BootRecordMachine {
    using BootRecordMachine::BootRecordMachine;
    // Takes the arguments by value, so the prefix goes in front of a copy and the caller's list
    // stays as it was.
    test::CliRun run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return test::cli(args);
    }
    // A name inside the machine's temporary folder, as a string ready for the command line; the
    // file need not exist yet.
    std::string path(const char* name) const { return (dir / name).string(); }
};

TEST(CliBootRecords, BackupAndRestoreRoundTrip) {
    CliMachine m;
    const std::vector<uint8_t> mbr = m.diskSector(0, 0);
    const std::vector<uint8_t> boot = m.volumeSector();
    // With --json the outcome goes to standard output as one JSON line, while the completion text
    // still goes to standard error; both are checked.
    test::CliRun run = m.run({"mbr", "backup", "0", m.path("disk0.MBF"), "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"outcome\": \"completed\", \"exitStatus\": 0}\n");
    EXPECT_NE(run.err.find("The operation completed successfully."), std::string::npos) << run.err;
    run = m.run({"bootsector", "backup", "D:", m.path("d.BSB")});
    EXPECT_EQ(run.status, 0) << run.err;
    // The read asks for 1024 bytes but is compared with one 512-byte sector, so the check holds
    // only if the backup ends after exactly one sector.
    EXPECT_EQ(test::readAt(m.dir / "disk0.MBF", 0, 1024), mbr);
    EXPECT_EQ(test::readAt(m.dir / "d.BSB", 0, 1024), boot);

    // The boot code only: a virtual machine whose partition is gone from the table does not load.
    test::writeAt(m.disk(0), 0, test::bytesOf(446, 0x77));
    // Zeroing the volume's boot sector at kFirst (64 × 512, byte 32768) makes both targets differ
    // from their backups, so the later restores are seen to write.
    test::writeAt(m.disk(0), uint64_t{BootRecordMachine::kFirst} * 512, test::bytesOf(512, 0));
    // Without --yes and nobody at a terminal to answer, nothing is written.
    test::CliProcess unanswered(
        {"--machine", m.dir.path().string(), "mbr", "restore", "0", m.path("disk0.MBF")});
    // Exit status 1: with no answer to the question, the restore is not done.
    EXPECT_EQ(unanswered.finish(), 1);
    // The question is still printed, naming disk 0 and the file, before the run gives up.
    EXPECT_NE(unanswered.err().find("The master boot record of disk 0 will be overwritten with " +
                                    m.path("disk0.MBF")),
              std::string::npos)
        << unanswered.err();
    // Only the 446 bytes of boot code are compared; they are still 0x77, so nothing reached the
    // disk.
    EXPECT_EQ(test::readAt(m.disk(0), 0, 446), test::bytesOf(446, 0x77));

    run = m.run({"mbr", "restore", "0", m.path("disk0.MBF"), "--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The backup named D: and the restore names d:, so either case of the letter finds the volume.
    run = m.run({"bootsector", "restore", "d:", m.path("d.BSB"), "--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(m.diskSector(0, 0), mbr);
    EXPECT_EQ(m.volumeSector(), boot);
}

// --yes answers the question before the write and nothing else: a device in use stays refused
// even with --force; a file that is no record of the kind, or a boot sector of another file
// system than the volume's, is written only with --force.
TEST(CliBootRecords, YesAnswersTheQuestionOnly) {
    // All 0x3C, so the last two bytes are not 55 AA and the file is no boot record of either kind.
    const std::vector<uint8_t> random = test::bytesOf(512, 0x3C);
    // A sound MBR whose one partition (type 0x0C) matches the fixture's d:, from sector 64 for
    // 1024 sectors, so only the state of the device can refuse it.
    const std::vector<uint8_t> mbr = test::mbrSector(0x0C, BootRecordMachine::kFirst, 1024);
    const std::map<std::string, std::string> mounted{{"mounted", "/m"}};
    struct Case {
        const char* name;
        std::map<std::string, std::string> volumeKeys;
        const char* command;  // "mbr" (onto disk 0) or "bootsector" (onto d:)
        std::vector<uint8_t> content;
        bool force;
        int status;
        const char* err;
    };
    // Of these, only the forced random MBR is written: a mounted partition stays refused even with
    // --force, and the NTFS mismatch is cancelled because --yes does not answer that question.
    const Case cases[] = {
        {"MBR under a mounted partition", mounted, "mbr", mbr, false, 1,
         "is in use. Nothing was written to it."},
        {"MBR under a mounted partition, forced", mounted, "mbr", mbr, true, 1,
         "is in use. Nothing was written to it."},
        {"random bytes as an MBR", {}, "mbr", random, false, 1, "holds no boot record"},
        {"random bytes as an MBR, forced",
         {},
         "mbr",
         random,
         true,
         0,
         "It is written all the same, as forced"},
        {"random bytes as a boot sector",
         {},
         "bootsector",
         random,
         false,
         1,
         "holds no boot record"},
        {"a FAT32 boot sector onto NTFS",
         {{"fs", "NTFS"}},
         "bootsector",
         test::fat32BootSector(1024),
         false,
         1,
         "(--yes does not answer this question; the command's --force does) cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so bytes a forced write left behind do not reach the next
        // case.
        CliMachine m(c.volumeKeys);
        const bool onDisk = std::string(c.command) == "mbr";
        // Reads the aimed-at sector again on each call, so the same lambda gives both the before
        // and the after.
        const auto target = [&] { return onDisk ? m.diskSector(0, 0) : m.volumeSector(); };
        const std::vector<uint8_t> before = target();
        // Every case passes --yes, so any refusal seen is one that --yes does not lift.
        std::vector<std::string> args{c.command, "restore",
                                      onDisk ? "0" : "d:", m.file("record", c.content).string(),
                                      "--yes"};
        if (c.force) args.push_back("--force");
        const test::CliRun run = m.run(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // A run with status 0 leaves the file's bytes in the sector; any failure leaves the sector
        // as it was.
        EXPECT_EQ(target(), c.status == 0 ? c.content : before);
    }
    // The same boot sector with --force: the warning names both, and it is written.
    CliMachine m(std::map<std::string, std::string>{{"fs", "NTFS"}});
    // The FAT32 boot sector again, onto the volume the machine reports as NTFS, now with --force.
    const std::string file = m.file("fat32.BSB", test::fat32BootSector(1024)).string();
    const test::CliRun forced =
        m.run({"bootsector", "restore", "d:", file, "--yes", "--force", "--json"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(
        forced.err.find("warning: The file " + file +
                        " holds the boot sector of a FAT32 volume, but d: is an NTFS volume."),
        std::string::npos)
        << forced.err;
    EXPECT_EQ(forced.out, "{\"outcome\": \"completed\", \"exitStatus\": 0}\n");
    EXPECT_EQ(m.volumeSector(), test::fat32BootSector(1024));
}

// Status 2 goes with a usage error printed with the command's synopsis; status 1 with a failure of
// the run itself.
TEST(CliBootRecords, UsageAndFailures) {
    CliMachine m;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // --yes and --force are accepted by restore only; on a backup they give the backup's usage, as
    // an unknown option gives the restore's. machine.ini, written by the fixture's MachineBuilder,
    // is expected to fail at reading the source.
    const Case cases[] = {
        {"no file", {"mbr", "backup", "0"}, 2, "usage: sectorama-cli mbr backup N FILE\n"},
        {"--yes on a backup",
         {"bootsector", "backup", "d:", m.path("x"), "--yes"},
         2,
         "usage: sectorama-cli bootsector backup DRIVE FILE\n"},
        {"unknown option",
         {"mbr", "restore", "0", m.path("x"), "--quiet"},
         2,
         "usage: sectorama-cli mbr restore N FILE [--yes] [--force]\n"},
        {"--force on a backup",
         {"mbr", "backup", "0", m.path("x"), "--force"},
         2,
         "usage: sectorama-cli mbr backup N FILE\n"},
        {"no such disk", {"mbr", "backup", "9", m.path("x")}, 1, "there is no disk 9\n"},
        {"short file",
         {"bootsector", "restore", "d:", m.path("machine.ini"), "--yes"},
         1,
         "error: An error occurred while reading the source!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliRun run = m.run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // None of the runs, the usage errors included, creates the backup file x.
    EXPECT_FALSE(std::filesystem::exists(m.dir / "x"));
}

}  // namespace
}  // namespace sectorama
