// SPDX-License-Identifier: GPL-3.0-or-later
// Backing up and restoring the MBR of a disk and the boot sector of a volume on a virtual machine:
// what lands where, the messages of each failure, and the questions and refusals before a restore
// writes.
#include <gtest/gtest.h>

#include "bootrecords/boot_record_fixture.h"
#include "bootrecords/copy_boot_record.h"
#include "support/forwarding_platform.h"
#include "support/sector_pattern.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::BootRecordMachine;
using test::bytesOf;
using test::fat32BootSector;
using test::mbrSector;

// The two kinds over the same machine: the device each names and where its sector 0 lies.
struct KindCase {
    const char* name;
    BootRecordKind kind;
    // The device as the request names it: a disk number for the MBR, a drive with its label for
    // the boot sector.
    const char* device;
    int disk;
    uint64_t sector;  // on that disk
};
// Both kinds land on disk 0: the MBR at sector 0, the boot sector at kFirst (64), where the
// fixture wrote d:'s FAT32 boot sector.
const KindCase kKinds[] = {
    {"MBR", BootRecordKind::MasterBootRecord, "0", 0, 0},
    {"boot sector", BootRecordKind::BootSector, "d: [DATA]", 0, BootRecordMachine::kFirst},
};

// The request's force is not given here, so it keeps its default; the tests that force build their
// requests themselves.
BootRecordRequest request(const KindCase& k, const fs::path& file, BootRecordAction action) {
    return {k.kind, k.device, file.string(), action};
}

// Asserts that exactly one message was shown, then checks its text and icon; on a wrong count the
// last text shown is printed with the failure.
void expectOnly(const test::ScriptedMessages& messages, const std::string& text, MsgIcon icon) {
    ASSERT_EQ(messages.shown.size(), 1u)
        << (messages.shown.empty() ? "" : messages.shown.back().text);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].icon, icon);
}

TEST(CopyBootRecord, BackupIntoANewFileIsTheSectorItself) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        BootRecordMachine m;
        // Used as typed: no extension is added.
        const fs::path file = m.dir / "backup";
        EXPECT_EQ(
            copyBootRecord(*m.platform, m.messages, request(k, file, BootRecordAction::Backup)),
            BootRecordOutcome::Completed);
        expectOnly(m.messages, kOperationCompleted, MsgIcon::Information);
        // Exactly 512 bytes: one sector and nothing more.
        EXPECT_EQ(fs::file_size(file), 512u);
        EXPECT_EQ(test::readAt(file, 0, 512), m.diskSector(k.disk, k.sector));
        EXPECT_FALSE(fs::exists(m.dir / "backup.MBF"));
        EXPECT_FALSE(fs::exists(m.dir / "backup.BSB"));
    }
}

TEST(CopyBootRecord, BackupOverALongerFileReplacesItsFirst512BytesOnly) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        BootRecordMachine m;
        // A 2048-byte file of 0x11 exists before the backup; it keeps its size and its bytes 512
        // to 2047.
        const fs::path file = m.file("old.MBF", bytesOf(2048, 0x11));
        EXPECT_EQ(
            copyBootRecord(*m.platform, m.messages, request(k, file, BootRecordAction::Backup)),
            BootRecordOutcome::Completed);
        EXPECT_EQ(fs::file_size(file), 2048u);
        EXPECT_EQ(test::readAt(file, 0, 512), m.diskSector(k.disk, k.sector));
        EXPECT_EQ(test::readAt(file, 512, 1536), bytesOf(1536, 0x11));
    }
}

TEST(CopyBootRecord, RestoreWritesTheFirst512BytesOfTheFile) {
    BootRecordMachine m;
    // A sound MBR followed by 1536 bytes of 0x22. Only the first 512 reach disk 0; sector 1 stays
    // zero, so nothing past the record is written.
    std::vector<uint8_t> longer = mbrSector(0x0C, BootRecordMachine::kFirst, 512);
    longer.resize(2048, 0x22);
    const fs::path file = m.file("disk0.MBF", longer);
    EXPECT_EQ(copyBootRecord(*m.platform, m.messages,
                             {BootRecordKind::MasterBootRecord, "0", file.string(),
                              BootRecordAction::Restore}),
              BootRecordOutcome::Completed);
    expectOnly(m.messages, kOperationCompleted, MsgIcon::Information);
    EXPECT_EQ(m.diskSector(0, 0), mbrSector(0x0C, BootRecordMachine::kFirst, 512));
    EXPECT_EQ(m.diskSector(0, 1), bytesOf(512, 0));

    // A new recorder, so expectOnly counts only this restore's messages.
    test::ScriptedMessages messages;
    // fat32BootSector(1000) differs from the fixture's 1024-sector one: total sectors 1000, and
    // sectors per FAT (1002 × 4) / 512 + 1 = 8 instead of (1026 × 4) / 512 + 1 = 9, so a change of
    // the volume sector shows.
    const fs::path boot = m.file("d.BSB", fat32BootSector(1000));
    EXPECT_EQ(copyBootRecord(*m.platform, messages,
                             {BootRecordKind::BootSector, "d: [DATA]", boot.string(),
                              BootRecordAction::Restore}),
              BootRecordOutcome::Completed);
    expectOnly(messages, kOperationCompleted, MsgIcon::Information);
    EXPECT_EQ(m.volumeSector(), fat32BootSector(1000));
}

TEST(CopyBootRecord, RestoreFromAShortFileWritesNothing) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        BootRecordMachine m;
        const std::vector<uint8_t> before = m.diskSector(k.disk, k.sector);
        std::vector<uint8_t> bytes = mbrSector(0x07, 1, 1);
        // 511 bytes: the file ends before the second byte of 55 AA, and the restore fails at
        // reading the source, not at any check of the content.
        bytes.pop_back();
        const fs::path file = m.file("short", bytes);
        EXPECT_EQ(
            copyBootRecord(*m.platform, m.messages, request(k, file, BootRecordAction::Restore)),
            BootRecordOutcome::ReadFailed);
        expectOnly(m.messages, kErrorReadingSource, MsgIcon::Error);
        EXPECT_EQ(m.diskSector(k.disk, k.sector), before);
    }
}

// Each case lacks one value: the action, the disk number or the file. None of them opens anything,
// no file is created, and MissingValues leaves the window open.
TEST(CopyBootRecord, MissingValuesOpenNothing) {
    struct Case {
        const char* name;
        BootRecordRequest request;
    };
    const Case cases[] = {
        {"no option", {BootRecordKind::MasterBootRecord, "0", "set below", BootRecordAction::None}},
        {"no option, boot sector",
         {BootRecordKind::BootSector, "d: [DATA]", "set below", BootRecordAction::None}},
        {"no disk number",
         {BootRecordKind::MasterBootRecord, "", "set below", BootRecordAction::Backup}},
        {"no file", {BootRecordKind::BootSector, "d: [DATA]", "", BootRecordAction::Backup}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootRecordMachine m;
        BootRecordRequest r = c.request;
        // A case that gives a file gets a real path inside the machine; the empty name of the
        // no-file case is kept as it is.
        if (!r.file.empty()) r.file = (m.dir / "backup.MBF").string();
        const BootRecordOutcome outcome = copyBootRecord(*m.platform, m.messages, r);
        EXPECT_EQ(outcome, BootRecordOutcome::MissingValues);
        EXPECT_FALSE(closesWindow(outcome));
        expectOnly(m.messages, kFillOutRequiredValues, MsgIcon::Information);
        EXPECT_FALSE(fs::exists(m.dir / "backup.MBF"));
    }
}

// A typed number that names no disk fails at the open of its end, and the window closes.
TEST(CopyBootRecord, ADiskThatDoesNotExistFailsAtItsOpen) {
    // 7 is past the machine's two disks, 01 has a leading zero and one is not a number; each is
    // expected to fail like a missing disk.
    for (const char* number : {"7", "01", "one"}) {
        SCOPED_TRACE(number);
        BootRecordMachine m;
        const fs::path backup = m.dir / "backup.MBF";
        BootRecordOutcome outcome = copyBootRecord(
            *m.platform, m.messages,
            {BootRecordKind::MasterBootRecord, number, backup.string(), BootRecordAction::Backup});
        // In a backup the disk is the source, so it fails at the source's open and the backup file
        // is never created.
        EXPECT_EQ(outcome, BootRecordOutcome::SourceNotOpened);
        EXPECT_TRUE(closesWindow(outcome));
        expectOnly(m.messages, kErrorOpeningSource, MsgIcon::Error);
        EXPECT_FALSE(fs::exists(backup));

        test::ScriptedMessages messages;
        const fs::path file = m.file("disk.MBF", mbrSector(0x07, 1, 100));
        // In a restore the disk is the target, so the same number fails at the target's open
        // instead.
        outcome = copyBootRecord(
            *m.platform, messages,
            {BootRecordKind::MasterBootRecord, number, file.string(), BootRecordAction::Restore});
        EXPECT_EQ(outcome, BootRecordOutcome::TargetNotOpened);
        EXPECT_TRUE(closesWindow(outcome));
        expectOnly(messages, kErrorOpeningTarget, MsgIcon::Error);
    }
}

// The backup file is a plain file at either end: a path that names a device is refused before
// anything is read from or written to it.
TEST(CopyBootRecord, ABackupFileThatIsADeviceIsRefused) {
    BootRecordMachine m;
    const std::vector<uint8_t> disk1 = m.diskSector(1, 0);
    // The backup file names disk 1 of the machine by its device path. It is refused as not a
    // regular file, and disk 1's first sector is compared afterwards to show it was left alone.
    EXPECT_EQ(copyBootRecord(*m.platform, m.messages,
                             {BootRecordKind::MasterBootRecord, "0", R"(\\.\PhysicalDrive1)",
                              BootRecordAction::Backup}),
              BootRecordOutcome::TargetNotOpened);
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_NE(m.messages.shown[0].text.find("not a regular file"), std::string::npos)
        << m.messages.shown[0].text;
    EXPECT_EQ(m.diskSector(1, 0), disk1);
}

TEST(CopyBootRecord, AFailedWriteIsReported) {
    // The disk key unwritable is set on disk 0, so a restore that passes every check before the
    // write is expected to fail at the write itself.
    BootRecordMachine m({}, {{"unwritable", "0"}});
    const fs::path file = m.file("disk0.MBF", mbrSector(0x0C, 128, 512));
    EXPECT_EQ(copyBootRecord(*m.platform, m.messages,
                             {BootRecordKind::MasterBootRecord, "0", file.string(),
                              BootRecordAction::Restore}),
              BootRecordOutcome::WriteFailed);
    expectOnly(m.messages, kErrorWritingTarget, MsgIcon::Error);
}

// A file that is no record of the kind it would replace is refused, naming what it holds; the
// command line's force writes it after a warning that says so.
TEST(CopyBootRecord, AFileThatIsNoRecordOfTheKindIsRefusedUnlessForced) {
    struct Case {
        const char* name;
        BootRecordKind kind;
        const char* device;
        std::vector<uint8_t> content;
        std::string holds;
        std::string shown;
    };
    // Partition 1 runs from 64 for 1024 sectors, to 1087. Entry 2, at 446 + 16, gets type 0x07
    // from sector 1000 for 100 sectors, so both hold sectors 1000 to 1087.
    std::vector<uint8_t> overlapping = mbrSector(0x0C, BootRecordMachine::kFirst, 1024);
    test::putLe(overlapping, 446 + 16 + 4, 0x07, 1);
    test::putLe(overlapping, 446 + 16 + 8, 1000, 4);
    test::putLe(overlapping, 446 + 16 + 12, 100, 4);
    // holds says what the message finds in the file; shown is how the message names the target:
    // the disk's device path for the MBR, the drive without its label for the boot sector.
    const Case cases[] = {
        {"boot sector onto an MBR", BootRecordKind::MasterBootRecord, "0", fat32BootSector(1024),
         "the boot sector of a FAT32 volume, not a master boot record", R"(\\.\PhysicalDrive0)"},
        {"overlapping partitions onto an MBR", BootRecordKind::MasterBootRecord, "0", overlapping,
         "no master boot record: partitions 1 and 2 of its table overlap", R"(\\.\PhysicalDrive0)"},
        {"random bytes onto an MBR", BootRecordKind::MasterBootRecord, "0", test::patternSector(3),
         "no boot record: its 512 bytes do not end in the signature 55 AA",
         R"(\\.\PhysicalDrive0)"},
        {"MBR onto a volume", BootRecordKind::BootSector, "d: [DATA]", mbrSector(0x07, 63, 1000),
         "a master boot record with a partition table, not a boot sector", "d:"},
        {"random bytes onto a volume", BootRecordKind::BootSector, "d: [DATA]",
         test::patternSector(3), "no boot record: its 512 bytes do not end in the signature 55 AA",
         "d:"},
    };
    for (const Case& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (force ? ", forced" : ""));
            BootRecordMachine m;
            // The sector on disk 0 that each kind writes: 64 for the boot sector, 0 for the MBR.
            const uint64_t sector =
                c.kind == BootRecordKind::BootSector ? BootRecordMachine::kFirst : 0;
            const std::vector<uint8_t> before = m.diskSector(0, sector);
            const fs::path file = m.file("unlike", c.content);
            const BootRecordOutcome outcome =
                copyBootRecord(*m.platform, m.messages,
                               {c.kind, c.device, file.string(), BootRecordAction::Restore, force});
            ASSERT_FALSE(m.messages.shown.empty());
            const test::ShownMessage& first = m.messages.shown[0];
            const std::string holds = "The file " + file.string() + " holds " + c.holds + ".\r\n";
            // Refused or forced, the first message has only an OK button: neither case asks a
            // question.
            EXPECT_EQ(first.buttons, MsgButtons::Ok);
            // Without force there is one error and the sector is unchanged; with force the first
            // message is a warning and the sector then holds the file's bytes.
            if (!force) {
                EXPECT_EQ(outcome, BootRecordOutcome::Refused);
                expectOnly(m.messages, holds + "Nothing was written to " + c.shown + ".",
                           MsgIcon::Error);
                EXPECT_EQ(m.diskSector(0, sector), before);
            } else {
                EXPECT_EQ(outcome, BootRecordOutcome::Completed);
                EXPECT_EQ(first.text,
                          holds + "It is written all the same, as forced, to " + c.shown + ".");
                EXPECT_EQ(first.icon, MsgIcon::Warning);
                EXPECT_EQ(m.diskSector(0, sector), c.content);
            }
        }
    }
}

// Neither a boot sector onto a volume in use nor an MBR onto a disk one of whose partitions is in
// use, whatever the request: nothing overrides it.
TEST(CopyBootRecord, NothingIsRestoredOntoADiskOrVolumeInUse) {
    struct Case {
        const char* name;
        BootRecordKind kind;
        const char* device;
        std::map<std::string, std::string> volumeKeys;
        std::vector<uint8_t> content;
        const char* reason;
    };
    // The volume key mounted gives d: a mount point, which the message repeats after its first
    // line; lock refuse makes the exclusive lock fail. An MBR onto disk 0 is refused because its
    // partition d: is mounted.
    const Case cases[] = {
        {"boot sector, volume mounted",
         BootRecordKind::BootSector,
         "d: [DATA]",
         {{"mounted", "/media/data"}},
         fat32BootSector(1000),
         " is in use. Nothing was written to it.\r\nd: is mounted on /media/data"},
        {"boot sector, volume not lockable",
         BootRecordKind::BootSector,
         "d: [DATA]",
         {{"lock", "refuse"}},
         fat32BootSector(1000),
         " could not be locked for exclusive access. Nothing was written to it."},
        {"MBR, a partition mounted",
         BootRecordKind::MasterBootRecord,
         "0",
         {{"mounted", "/media/data"}},
         mbrSector(0x0C, 128, 512),
         " is in use. Nothing was written to it.\r\nd: is mounted on /media/data"},
    };
    for (const Case& c : cases) {
        // force makes no difference here: both passes expect Refused, one error and an unchanged
        // sector.
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (force ? ", forced" : ""));
            BootRecordMachine m(c.volumeKeys);
            const uint64_t sector =
                c.kind == BootRecordKind::BootSector ? BootRecordMachine::kFirst : 0;
            const std::vector<uint8_t> before = m.diskSector(0, sector);
            const fs::path file = m.file("record", c.content);
            EXPECT_EQ(
                copyBootRecord(*m.platform, m.messages,
                               {c.kind, c.device, file.string(), BootRecordAction::Restore, force}),
                BootRecordOutcome::Refused);
            ASSERT_EQ(m.messages.shown.size(), 1u);
            EXPECT_EQ(m.messages.shown[0].icon, MsgIcon::Error);
            EXPECT_NE(m.messages.shown[0].text.find(c.reason), std::string::npos)
                << m.messages.shown[0].text;
            EXPECT_EQ(m.diskSector(0, sector), before);
        }
    }
}

// A boot sector of one file system onto a volume of another leaves the volume unusable: the
// question names both and has Cancel as its default; forced, only the warning is shown.
TEST(CopyBootRecord, ABootSectorOfAnotherFileSystemIsAskedWithCancelAsTheDefault) {
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool force;
    };
    // Cancel and OK answer the question; in the forced case Cancel is scripted as well, but no
    // question is asked and the write goes ahead.
    const Case cases[] = {
        {"Cancel", MsgAnswer::Cancel, false},
        {"OK", MsgAnswer::Ok, false},
        {"forced", MsgAnswer::Cancel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fs key makes the machine report d: as NTFS, while its sector 64 still holds the
        // fixture's FAT32 boot sector.
        BootRecordMachine m(std::map<std::string, std::string>{{"fs", "NTFS"}});
        const std::vector<uint8_t> before = m.volumeSector();
        const fs::path file = m.file("fat32.BSB", fat32BootSector(1024));
        // The scripted answer goes to the first question shown.
        m.messages.answers = {c.answer};
        const BootRecordOutcome outcome =
            copyBootRecord(*m.platform, m.messages,
                           {BootRecordKind::BootSector, "d: [DATA]", file.string(),
                            BootRecordAction::Restore, c.force});
        ASSERT_FALSE(m.messages.shown.empty());
        const test::ShownMessage& warning = m.messages.shown[0];
        const std::string text = "The file " + file.string() +
                                 " holds the boot sector of a FAT32 volume, but d: is an NTFS "
                                 "volume.\r\nWritten there, it does not describe the file system "
                                 "on d:, and the volume becomes unusable.";
        EXPECT_EQ(warning.icon, MsgIcon::Warning);
        if (c.force) {
            EXPECT_EQ(warning.text, text + "\r\nIt is written all the same, as forced, to d:.");
            EXPECT_EQ(warning.buttons, MsgButtons::Ok);
        } else {
            EXPECT_EQ(warning.text, text + "\r\n\r\nPress OK to write it anyway.");
            EXPECT_EQ(warning.buttons, MsgButtons::OkCancelDefaultCancel);
        }
        // Only an unforced Cancel declines, with one message and the sector unchanged; OK or force
        // writes the file's sector.
        if (c.answer == MsgAnswer::Cancel && !c.force) {
            EXPECT_EQ(outcome, BootRecordOutcome::Declined);
            EXPECT_EQ(m.messages.shown.size(), 1u);
            EXPECT_EQ(m.volumeSector(), before);
        } else {
            EXPECT_EQ(outcome, BootRecordOutcome::Completed);
            EXPECT_EQ(m.volumeSector(), fat32BootSector(1024));
        }
    }
}

// A table the system cannot take while the disk is busy (another program opened it after the
// check) takes effect later, and the success message says so.
TEST(CopyBootRecord, ATableTheSystemCannotTakeAtOnceIsSaidToTakeEffectLater) {
    // Passes every call on to the machine's platform except the partition table reread, which
    // reports Busy each time, as if another program held the disk.
    class BusyDisk final : public test::ForwardingPlatform {
      public:
        using ForwardingPlatform::ForwardingPlatform;
        TableReread rereadPartitionTable(const DeviceIdentity&) override {
            return {TableReread::Outcome::Busy};
        }
    };
    BootRecordMachine m;
    BusyDisk busy(*m.platform);
    const fs::path file = m.file("disk0.MBF", mbrSector(0x0C, 128, 512));
    // The restore still completes and the sector is on the disk; only the message gains the note
    // that the table takes effect later.
    EXPECT_EQ(copyBootRecord(busy, m.messages,
                             {BootRecordKind::MasterBootRecord, "0", file.string(),
                              BootRecordAction::Restore}),
              BootRecordOutcome::Completed);
    EXPECT_EQ(m.diskSector(0, 0), mbrSector(0x0C, 128, 512));
    expectOnly(m.messages,
               std::string(kOperationCompleted) +
                   "\r\n\r\nThe disk is in use, so the system keeps its old partition table: the "
                   "new one takes effect after the disk is re-attached or the machine restarts.",
               MsgIcon::Information);
}

// On a disk nobody uses, the volumes follow the restored table at once.
TEST(CopyBootRecord, AfterAnMbrRestoreTheVolumesFollowTheNewTable) {
    BootRecordMachine m;
    // A 512-sector FAT32 boot sector is written at sector 128 first, so the partition of the
    // restored table starts on a volume.
    test::writeAt(m.disk(0), 128 * 512, fat32BootSector(512));
    const fs::path file = m.file("disk0.MBF", mbrSector(0x0C, 128, 512));
    EXPECT_EQ(copyBootRecord(*m.platform, m.messages,
                             {BootRecordKind::MasterBootRecord, "0", file.string(),
                              BootRecordAction::Restore}),
              BootRecordOutcome::Completed);
    expectOnly(m.messages, kOperationCompleted, MsgIcon::Information);
    // d: is looked up again after the restore and now starts at 128 for 512 sectors instead of 64
    // for 1024, so the platform took the new table.
    const std::optional<DeviceIdentity> d = m.platform->identify(R"(\\.\d:)");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->firstSector, 128u);
    EXPECT_EQ(d->sectorCount, 512u);
}

// The fixture's disks 0 and 1 are listed as numbers with no message. On a second machine whose
// disk 1 refuses to open, the listing fails as a whole with nullopt and one error that quotes the
// platform's text for EACCES.
TEST(BootRecordDisks, ListsTheDisksUpToTheFirstMissingNumber) {
    BootRecordMachine m;
    EXPECT_EQ(bootRecordDisks(*m.platform, m.messages), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(m.messages.shown.empty());

    test::TempDir dir;
    test::MachineBuilder machine(dir.path());
    machine.addDisk(0, 64);
    // The disk key open denied makes opening disk 1 fail.
    machine.addDisk(1, 64, {}, {{"open", "denied"}});
    machine.write();
    VirtualLoad denied = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(denied.platform) << denied.error;
    test::ScriptedMessages messages;
    EXPECT_EQ(bootRecordDisks(*denied.platform, messages), std::nullopt);
    expectOnly(messages,
               "Error getting physical drive information:\r\n" + denied.platform->errorText(EACCES),
               MsgIcon::Error);
}

}  // namespace
}  // namespace sectorama
