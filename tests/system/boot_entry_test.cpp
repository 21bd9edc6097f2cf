// SPDX-License-Identifier: GPL-3.0-or-later
// The safe-boot menu entry on a virtual machine whose c: is a folder: the file's text and
// attributes after each press, and the failures that must leave boot.ini, its backup and the
// setting agreeing.
#include "system/boot_entry.h"
#include "xp_boot_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/virtual/virtual_platform.h"
#include "support/forwarding_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::FileCall;

// The attributes boot.ini must carry after both an add and a remove, whatever the case wrote
// before (0, 1, 2 or 7 in the first test).
constexpr uint32_t kReadOnlyHiddenSystem = 7;
using test::kXpBootIni;
// The line an add appends for kXpBootIni. Its left part comes from the file's default= value: the
// LF case, whose default is C:\, expects "C:\=..." instead.
constexpr const char* kEntry =
    "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS=\"Quillfen Sectorama\" "
    "/safeboot:minimal(alternateshell)\r\n";
// Written to work/ormb.exe; comparing c:\ormb.exe against it shows the companion was copied byte
// for byte.
constexpr const char* kCompanion = "MZ companion program";

// A virtual machine with one disk and a volume c: whose root is the folder drives/c. Tests act
// through a ForwardingPlatform wrapped around inner, so a case can make one call on one path fail,
// then drop every injected failure by building a fresh wrapper.
class BootEntryTest : public ::testing::Test {
  protected:
    // The folders must exist and the machine be written before loadVirtualMachine reads it.
    // ormb.exe is placed in work, the folder press() names as the companion's source.
    BootEntryTest() {
        fs::create_directories(dir / "drives/c");
        fs::create_directories(dir / "work");
        test::MachineBuilder machine(dir.path());
        machine.addImageVolume('c', machine.addDisk(0, 64), {{"root", "drives/c"}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        inner = std::move(loaded.platform);
        platform = std::make_unique<test::ForwardingPlatform>(*inner);
        std::ofstream(dir / "work/ormb.exe", std::ios::binary) << kCompanion;
    }

    fs::path onC(const char* name) const { return dir / "drives/c" / name; }
    // The bytes go straight to the folder, but the attributes go through the platform, which keeps
    // them in the dot-named records that state() skips.
    void writeBootIni(const std::string& bytes, uint32_t attributes) {
        std::ofstream(onC("boot.ini"), std::ios::binary) << bytes;
        ASSERT_EQ(platform->setFileAttributes(R"(c:\boot.ini)", attributes).code, 0);
    }
    std::string bootIni() const { return test::readText(onC("boot.ini")); }
    uint32_t attributes(const char* path) { return platform->fileAttributes(path).attributes; }
    // An absent value reads as "", so no stored setting and a stored empty string look the same
    // here.
    std::string setting() {
        return platform->settings()
            .load(R"(SOFTWARE\Quillfen\Sectorama\bootitem)", "")
            .value_or("");
    }
    void storeSetting(const char* value) {
        ASSERT_TRUE(
            platform->settings().store(R"(SOFTWARE\Quillfen\Sectorama\bootitem)", "", value));
    }
    // The direction follows the stored setting: after "" or "0" the tests expect an add's
    // outcomes, after "1" a remove's.
    BootEntryOutcome press() {
        return toggleBootEntry(*platform, messages, (dir / "work").string());
    }
    // The files on c: and the setting, to compare a state before and after a press.
    struct State {
        std::vector<std::string> files;  // name, bytes and attributes of every file on c:
        std::string setting;
        bool operator==(const State&) const = default;
    };
    // A snapshot for before/after comparisons. Each file becomes "name=bytes attributes N", sorted
    // so directory order cannot matter. A leftover ~boot.ini, boot.zpv or ormb.exe, or a changed
    // setting, makes two snapshots differ.
    State state() {
        State s{{}, setting()};
        for (const auto& entry : fs::directory_iterator(dir / "drives/c")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("."))
                continue;  // attribute records are compared through attributes()
            s.files.push_back(name + "=" + test::readText(entry.path()) + " attributes " +
                              std::to_string(attributes(("c:\\" + name).c_str())));
        }
        std::sort(s.files.begin(), s.files.end());
        return s;
    }

    test::TempDir dir;
    std::unique_ptr<Platform> inner;
    std::unique_ptr<test::ForwardingPlatform> platform;
    test::ScriptedMessages messages;
};

TEST_F(BootEntryTest, AddThenRemoveGivesTheFileBackByteForByte) {
    struct Case {
        const char* name;
        std::string original;
        uint32_t attributes;
        std::string added;  // boot.ini after the entry was added
    };
    const std::string xp = kXpBootIni;
    // Drops the final two bytes, the CR LF that the first case's expectation xp + "\r\n" + kEntry
    // relies on kXpBootIni ending with.
    const std::string noLineEnd = xp.substr(0, xp.size() - 2);
    // An add trims blanks at both ends and always puts CR LF before the entry, whatever the file's
    // own line ends. A remove puts back the backup boot.zpv, so the original returns exactly: "  "
    // + xp + "   " becomes xp + CR LF + kEntry, then reads "  " + xp + "   " again.
    const Case cases[] = {
        {"ends with CR LF: an empty line, then the entry", xp, 7, xp + "\r\n" + kEntry},
        {"no line end at the end: CR LF, then the entry", noLineEnd, 0,
         noLineEnd + "\r\n" + kEntry},
        {"blanks at the very beginning and end go, blanks inside stay", "  " + xp + "   ", 1,
         xp + "\r\n" + kEntry},
        {"LF line ends stay as they are", "[boot loader]\ndefault=C:\\\n", 2,
         "[boot loader]\ndefault=C:\\\n\r\nC:\\=\"Quillfen Sectorama\" "
         "/safeboot:minimal(alternateshell)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBootIni(c.original, c.attributes);
        // Resets the setting so every case presses from the add side.
        storeSetting("");
        // Cleared so texts() holds only this case's two messages.
        messages.shown.clear();

        EXPECT_EQ(press(), BootEntryOutcome::Added);
        EXPECT_EQ(bootIni(), c.added);
        EXPECT_EQ(attributes(R"(c:\boot.ini)"), kReadOnlyHiddenSystem);
        EXPECT_EQ(test::readText(onC("boot.zpv")), c.original);
        EXPECT_EQ(test::readText(onC("ormb.exe")), kCompanion);
        EXPECT_EQ(setting(), "1");

        EXPECT_EQ(press(), BootEntryOutcome::Removed);
        EXPECT_EQ(bootIni(), c.original);
        EXPECT_EQ(attributes(R"(c:\boot.ini)"), kReadOnlyHiddenSystem);
        EXPECT_FALSE(fs::exists(onC("boot.zpv")));
        EXPECT_FALSE(fs::exists(onC("ormb.exe")));
        EXPECT_EQ(setting(), "0");
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{kBootEntryAdded, kBootEntryRemoved}));
        // state() counts only non-dot files, so a count of 1 means boot.ini alone is left.
        EXPECT_EQ(state().files.size(), 1u) << "no temporary file is left on c:";
    }
}

// boot.ini is never written in place: a write that fails on the file itself leaves it whole.
TEST(BootEntrySave, AFailingWriteNeverLeavesAHalfWrittenFile) {
    test::TempDir dir;
    fs::create_directories(dir / "drives/c");
    fs::create_directories(dir / "work");
    test::MachineBuilder machine(dir.path());
    machine.addImageVolume('c', machine.addDisk(0, 64), {{"root", "drives/c"}});
    // Both boot.ini and its temporary ~boot.ini refuse writes, so neither writing in place nor
    // writing beside the file and replacing it can succeed. The add must give up with the old text
    // intact and no temporary or backup left behind.
    machine.addFile("boot", "drives/c/boot.ini", {{"unwritable", "0-9"}});
    machine.addFile("temporary", "drives/c/~boot.ini", {{"unwritable", "0-9"}});
    machine.write();
    std::ofstream(dir / "drives/c/boot.ini", std::ios::binary) << kXpBootIni;
    std::ofstream(dir / "work/ormb.exe", std::ios::binary) << kCompanion;
    // No ForwardingPlatform here: the failures come from the machine's own file entries.
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    test::ScriptedMessages messages;
    EXPECT_EQ(addBootEntry(*platform, messages, (dir / "work").string()),
              BootEntryOutcome::NothingChanged);
    EXPECT_EQ(test::readText(dir / "drives/c/boot.ini"), kXpBootIni);
    EXPECT_FALSE(fs::exists(dir / "drives/c/~boot.ini"));
    EXPECT_FALSE(fs::exists(dir / "drives/c/boot.zpv"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.starts_with("c:\\boot.ini cannot be written"))
        << messages.shown[0].text;
}

// A backup present while the setting is empty counts as an entry already there. Nothing changes,
// not even the older backup's bytes.
TEST_F(BootEntryTest, ABackupWithAnEmptySettingIsAnEntryAlreadyThere) {
    writeBootIni(kXpBootIni, 7);
    std::ofstream(onC("boot.zpv"), std::ios::binary) << "older backup";
    const State before = state();
    EXPECT_EQ(press(), BootEntryOutcome::AlreadyThere);
    EXPECT_EQ(state(), before);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kBootEntryExists);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
}

// With setting "1" but no boot.zpv, every press refuses. Two presses show the refusal neither
// flips the setting nor removes the entry from the file.
TEST_F(BootEntryTest, NoBackupToPutBackChangesNothingAtEveryPress) {
    writeBootIni(std::string(kXpBootIni) + "\r\n" + kEntry, 7);
    storeSetting("1");
    const State before = state();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(press(), BootEntryOutcome::NoBackup);
    EXPECT_EQ(state(), before);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, kBootBackupMissing);
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Error);
}

// The first text has a default= line only under [operating systems]; the second has an empty
// default=. Both must be refused without touching c: or the setting.
TEST_F(BootEntryTest, NoEntryIsWrittenWithoutADefaultInstallation) {
    for (const char* text : {"[boot loader]\r\ntimeout=30\r\n[operating systems]\r\ndefault=x\r\n",
                             "[boot loader]\r\ndefault=\r\n"}) {
        SCOPED_TRACE(text);
        writeBootIni(text, 7);
        const State before = state();
        messages.shown.clear();
        EXPECT_EQ(press(), BootEntryOutcome::NothingChanged);
        EXPECT_EQ(state(), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("no default installation"), std::string::npos);
        EXPECT_EQ(bootIni().find("oops"), std::string::npos);
    }
}

// The volume has no root folder, so c: is absent. Add and remove both report it as not mounted.
// The fixture's messages collects both reports, hence two.
TEST_F(BootEntryTest, ADriveCWithoutItsFolderIsRefusedAsNotMounted) {
    test::TempDir bare;
    test::MachineBuilder machine(bare.path());
    machine.addImageVolume('c', machine.addDisk(0, 64));
    machine.write();
    auto noRoot = std::move(loadVirtualMachine(bare.path().string()).platform);
    ASSERT_TRUE(noRoot);
    EXPECT_EQ(addBootEntry(*noRoot, messages, (dir / "work").string()),
              BootEntryOutcome::NothingChanged);
    EXPECT_EQ(removeBootEntry(*noRoot, messages), BootEntryOutcome::NothingChanged);
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const test::ShownMessage& shown : messages.shown)
        EXPECT_NE(shown.text.find("Drive c: is not mounted"), std::string::npos);
}

// Each failure of adding leaves c: and the setting exactly as they were, and says what failed.
TEST_F(BootEntryTest, AFailedAddIsUndone) {
    // Each arrange breaks one step of an add: reading boot.ini, copying the companion, writing the
    // backup, writing boot.ini, storing the setting. The last puts a directory where the settings
    // file's temporary goes.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* said;
    };
    const Case cases[] = {
        {"boot.ini missing", [&] { fs::remove(onC("boot.ini")); }, "c:\\boot.ini cannot be read"},
        {"companion missing", [&] { fs::remove(dir / "work/ormb.exe"); },
         "ormb.exe cannot be copied to c:\\ormb.exe"},
        {"backup not written", [&] { platform->fail(FileCall::Replace, R"(c:\boot.zpv)", EROFS); },
         "c:\\boot.ini cannot be copied to c:\\boot.zpv"},
        {"boot.ini not written",
         [&] { platform->fail(FileCall::Replace, R"(c:\boot.ini)", EACCES); },
         "c:\\boot.ini cannot be written"},
        {"setting not stored", [&] { fs::create_directories(dir / "registry.ini.tmp"); },
         "The setting bootitem cannot be stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt every pass, because an earlier case's arrange may have deleted boot.ini or the
        // companion.
        writeBootIni(kXpBootIni, 3);
        storeSetting("0");
        std::ofstream(dir / "work/ormb.exe", std::ios::binary) << kCompanion;
        c.arrange();
        // Taken after arrange, so the broken state is itself the expectation. For "boot.ini
        // missing", before has no boot.ini and press must not create one.
        const State before = state();
        messages.shown.clear();
        EXPECT_EQ(press(), BootEntryOutcome::NothingChanged);
        EXPECT_EQ(state(), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        EXPECT_NE(messages.shown[0].text.find(c.said), std::string::npos) << messages.shown[0].text;
        // A fresh wrapper drops this case's injected failure, and removing the directory lets the
        // settings store work again for the next case.
        platform = std::make_unique<test::ForwardingPlatform>(*inner);
        fs::remove_all(dir / "registry.ini.tmp");
    }
}

// Each failure of removing leaves the entry as it was: boot.ini with its entry, the backup, the
// companion and the setting "1".
TEST_F(BootEntryTest, AFailedRemoveIsUndone) {
    struct Case {
        const char* name;
        FileCall call;
        const char* path;
        const char* said;
    };
    // Each case breaks one step of a remove: reading the backup, putting it back as boot.ini,
    // deleting it.
    const Case cases[] = {
        {"backup unreadable", FileCall::Read, R"(c:\boot.zpv)", "c:\\boot.zpv cannot be read"},
        {"boot.ini not replaced", FileCall::Replace, R"(c:\boot.ini)",
         "c:\\boot.zpv cannot be put back as c:\\boot.ini"},
        {"backup not deleted", FileCall::Remove, R"(c:\boot.zpv)",
         "c:\\boot.zpv cannot be deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBootIni(kXpBootIni, 7);
        storeSetting("");
        // The add runs before any failure is injected, so the remove starts from a complete entry:
        // backup, companion and setting "1".
        ASSERT_EQ(press(), BootEntryOutcome::Added);
        platform->fail(c.call, c.path, EACCES);
        const State before = state();
        messages.shown.clear();
        EXPECT_EQ(press(), BootEntryOutcome::NothingChanged);
        EXPECT_EQ(state(), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find(c.said), std::string::npos) << messages.shown[0].text;
        platform = std::make_unique<test::ForwardingPlatform>(*inner);
        // With the failure cleared, a successful remove proves the undo left the entry whole.
        ASSERT_EQ(press(), BootEntryOutcome::Removed) << "the entry can still be removed";
    }
}

// The setting cannot be stored during the remove, so boot.ini, the backup and the companion must
// be put back as they were.
TEST_F(BootEntryTest, ASettingThatCannotBeStoredKeepsTheEntry) {
    writeBootIni(kXpBootIni, 7);
    ASSERT_EQ(press(), BootEntryOutcome::Added);
    const State before = state();
    fs::create_directories(dir / "registry.ini.tmp");
    EXPECT_EQ(press(), BootEntryOutcome::NothingChanged);
    EXPECT_EQ(state(), before);
}

// A companion that cannot be deleted does not undo the remove: boot.ini and the setting are
// restored, and a warning follows the added and removed messages.
TEST_F(BootEntryTest, ACompanionLeftBehindIsOnlyReported) {
    writeBootIni(kXpBootIni, 7);
    ASSERT_EQ(press(), BootEntryOutcome::Added);
    platform->fail(FileCall::Remove, R"(c:\ormb.exe)", EBUSY);
    EXPECT_EQ(press(), BootEntryOutcome::Removed);
    EXPECT_EQ(bootIni(), kXpBootIni);
    EXPECT_EQ(setting(), "0");
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[1].text, kBootEntryRemoved);
    EXPECT_TRUE(messages.shown[2].text.starts_with("c:\\ormb.exe could not be deleted"));
    EXPECT_EQ(messages.shown[2].icon, MsgIcon::Warning);
}

// Storing the setting fails, so the add is undone. The undo then cannot delete boot.zpv either.
// boot.ini is restored, and one message names both failures.
TEST_F(BootEntryTest, AnUndoThatFailsToo) {
    writeBootIni(kXpBootIni, 7);
    fs::create_directories(dir / "registry.ini.tmp");
    platform->fail(FileCall::Remove, R"(c:\boot.zpv)", EIO);
    EXPECT_EQ(press(), BootEntryOutcome::LeftInconsistent);
    EXPECT_EQ(bootIni(), kXpBootIni) << "what could be undone is";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("failed as well:\r\nc:\\boot.zpv could not be deleted"),
              std::string::npos)
        << messages.shown[0].text;
}

}  // namespace
}  // namespace sectorama
