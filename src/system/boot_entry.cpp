// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/boot_entry.h"

#include <functional>
#include <vector>

#include "settings/settings.h"
#include "system/boot_text.h"
#include "system/profile_lookup.h"
#include "system/whole_files.h"

namespace sectorama {

namespace {

constexpr const char* kNothingChanged = "Nothing was changed.";
constexpr const char* kSettingNotStored = "The setting bootitem cannot be stored";
// Shown only when at least one step had been done and every undo returned an empty text.
constexpr const char* kUndone =
    "What had been done is undone: boot.ini, its backup and the setting are as they were.";
constexpr const char* kDriveNotMounted =
    "Drive c: is not mounted, so its boot configuration (c:\\boot.ini) cannot be changed.\r\n"
    "Mount the Windows system volume and try again.";
constexpr const char* kNoDefaultInstallation =
    "c:\\boot.ini names no default installation (the key \"default\" of its section "
    "[boot loader] is missing or empty), so no safe-mode entry can be made for it.";

// The value "1" under this key means the entry is in place; toggleBootEntry reads it to choose.
std::string bootItemKey() {
    return std::string(kProgramKey) + "\\bootitem";
}

// EFBIG is worded here as a size limit. Other codes take the platform's text, or "error 5" for
// code 5 when that text is empty.
std::string reasonOf(Platform& platform, OsError error) {
    if (error.code == EFBIG) return "the file is larger than a boot configuration can be";
    const std::string text = platform.errorText(error.code);
    return text.empty() ? "error " + std::to_string(error.code) : text;
}

// The steps done so far, each with what undoes it; a failure undoes them newest first.
class Steps {
  public:
    Steps(Platform& platform, Messages& messages) : platform_(platform), messages_(messages) {}

    // An undo reports its own failure as a text; empty when it worked.
    void done(std::function<std::string()> undo) { undos_.push_back(std::move(undo)); }

    // Runs every undo newest first, so each later step is taken back before the earlier ones, and
    // keeps each problem text. The outcome is NothingChanged when all undos worked or none was
    // recorded, and LeftInconsistent otherwise.
    BootEntryOutcome fail(const std::string& what, OsError error) {
        std::string text = what + ": " + reasonOf(platform_, error) + ".\r\n";
        std::vector<std::string> problems;
        for (auto it = undos_.rbegin(); it != undos_.rend(); ++it) {
            if (std::string problem = (*it)(); !problem.empty())
                problems.push_back(std::move(problem));
        }
        if (problems.empty()) {
            // With no undo recorded, the failing step was the first one, so nothing had been
            // changed.
            text += undos_.empty() ? kNothingChanged : kUndone;
        } else {
            text += "Undoing what had been done failed as well:";
            for (const std::string& problem : problems) text += "\r\n" + problem;
        }
        messages_.show(text, MsgIcon::Error);
        return problems.empty() ? BootEntryOutcome::NothingChanged
                                : BootEntryOutcome::LeftInconsistent;
    }

  private:
    Platform& platform_;
    Messages& messages_;
    std::vector<std::function<std::string()>> undos_;
};

// What a file was before a step changed it, so that the step can be undone.
struct FileBefore {
    std::string path;
    // Set from whether the read worked, so a file that could not be read counts as absent and its
    // undo deletes it.
    bool existed = false;
    std::string bytes;
    uint32_t attributes = 0;
};

// Captures the bytes and attributes before a step; for a missing file, attributesOf gives 0.
FileBefore fileBefore(std::string path, const WholeFile& read, uint32_t attributes) {
    return {std::move(path), read.ok(), read.bytes, attributes};
}

// Puts a file back as it was; the problem as a text, empty when done.
std::string putBack(Platform& platform, const FileBefore& before) {
    OsError error;
    if (before.existed) {
        // Attributes are cleared first so that read-only, hidden or system bits do not block the
        // write or the removal. After a write the old attributes return.
        SetAttributes(platform, before.path, 0);
        error = writeWholeFile(platform, before.path, before.bytes);
        if (error.code == 0) SetAttributes(platform, before.path, before.attributes);
    } else {
        SetAttributes(platform, before.path, 0);
        error = platform.removeFile(before.path);
        // A file already gone is what this undo wants, so not-found counts as done.
        if (error.notFound()) error = {};
    }
    if (error.code == 0) return {};
    // Gives, for example, "c:\boot.zpv could not be deleted: " followed by the reason.
    return before.path + (before.existed ? " could not be put back: " : " could not be deleted: ") +
           reasonOf(platform, error);
}

bool driveCReachable(Platform& platform) {
    return platform.fileAttributes("c:\\").exists();
}

uint32_t attributesOf(Platform& platform, std::string_view path) {
    const FileAttributesResult found = platform.fileAttributes(path);
    // 0 for a file that is not there, so its record restores no attributes.
    return found.exists() ? found.attributes : 0;
}

// Anything but a clear "not there" counts as there: a backup that cannot be looked at must not
// be overwritten.
bool backupPresent(Platform& platform) {
    return !platform.fileAttributes(kBootBackupPath).error.notFound();
}

}  // namespace

std::string bootEntryLine(std::string_view defaultPath) {
    return std::string(defaultPath) + "=\"" + kBootMenuTitle +
           "\" /safeboot:minimal(alternateshell)";
}

std::string textWithEntry(std::string_view bootText, std::string_view defaultPath) {
    // Only spaces are trimmed; CR, LF and tabs at the ends stay. "[boot loader]\r\n  " keeps
    // "[boot loader]\r\n", so a blank line comes before the entry. An empty or all-space text
    // gives CR LF and then the line.
    const std::size_t first = bootText.find_first_not_of(' ');
    const std::string_view kept =
        first == std::string_view::npos
            ? std::string_view()
            : bootText.substr(first, bootText.find_last_not_of(' ') - first + 1);
    return std::string(kept) + "\r\n" + bootEntryLine(defaultPath);
}

BootEntryOutcome addBootEntry(Platform& platform, Messages& messages,
                              const std::string& currentFolder) {
    // Checked first, so that no other step is tried on an unmounted drive.
    if (!driveCReachable(platform)) {
        messages.show(kDriveNotMounted, MsgIcon::Error);
        return BootEntryOutcome::NothingChanged;
    }
    // A backup there would be overwritten by the step at the backup write, losing the only copy of
    // the original boot.ini.
    if (backupPresent(platform)) {
        messages.show(kBootEntryExists, MsgIcon::Warning);
        return BootEntryOutcome::AlreadyThere;
    }
    // From here, each step that succeeds records its undo before the next step starts.
    Steps steps(platform, messages);
    const WholeFile boot = loadBootText(platform, kBootIniPath);
    if (!boot.ok()) return steps.fail("c:\\boot.ini cannot be read", boot.error);
    const std::optional<std::string> defaultPath =
        profileValue(boot.bytes, "boot loader", "default");
    // A "default" key that is there but empty is refused too; no step has been done, so the box is
    // shown without fail.
    if (!defaultPath || defaultPath->empty()) {
        messages.show(std::string(kNoDefaultInstallation) + "\r\n" + kNothingChanged,
                      MsgIcon::Error);
        return BootEntryOutcome::NothingChanged;
    }
    const FileBefore bootBefore =
        fileBefore(kBootIniPath, boot, attributesOf(platform, kBootIniPath));

    // The companion comes from the current folder, or by its bare name when no folder is given.
    const std::string companion =
        currentFolder.empty() ? kCompanionName : currentFolder + "/" + kCompanionName;
    // Looked at before the copy: only a copy this run created gets an undo that deletes it.
    const bool companionThere = platform.fileAttributes(kCompanionCopyPath).exists();
    if (const OsError e = copyWholeFile(platform, companion, kCompanionCopyPath); e.code != 0)
        return steps.fail(companion + " cannot be copied to " + kCompanionCopyPath, e);
    if (!companionThere) {
        steps.done([&platform] { return putBack(platform, {kCompanionCopyPath, false, {}, 0}); });
    }

    // The backup gets boot.ini's bytes exactly as read, before boot.ini changes, so it holds the
    // original.
    if (const OsError e = writeWholeFile(platform, kBootBackupPath, boot.bytes); e.code != 0)
        return steps.fail("c:\\boot.ini cannot be copied to c:\\boot.zpv", e);
    steps.done([&platform] { return putBack(platform, {kBootBackupPath, false, {}, 0}); });

    // With default multi(0)disk(0)rdisk(0)partition(1)\WINDOWS, the new last line is that path,
    // then ="Quillfen Sectorama" /safeboot:minimal(alternateshell).
    const std::string text = textWithEntry(boot.bytes, *defaultPath);
    if (const OsError e = saveBootText(platform, kBootIniPath, text); e.code != 0)
        return steps.fail("c:\\boot.ini cannot be written", e);
    // bootBefore is taken by reference; the undos run only inside fail, while it still exists.
    steps.done([&platform, &bootBefore] { return putBack(platform, bootBefore); });

    // The setting is written last, so it reads "1" only once boot.ini carries the entry. Its
    // failure undoes boot.ini, then the backup, then a companion copy made here.
    if (!storeSetting(platform, kHkeyLocalMachine, bootItemKey(), "", "1"))
        return steps.fail(kSettingNotStored, {EIO});
    messages.show(kBootEntryAdded, MsgIcon::Information);
    return BootEntryOutcome::Added;
}

BootEntryOutcome removeBootEntry(Platform& platform, Messages& messages) {
    if (!driveCReachable(platform)) {
        messages.show(kDriveNotMounted, MsgIcon::Error);
        return BootEntryOutcome::NothingChanged;
    }
    // Only a clear not-found refuses; any other answer goes on, and the read below reports it.
    if (platform.fileAttributes(kBootBackupPath).error.notFound()) {
        messages.show(kBootBackupMissing, MsgIcon::Error);
        return BootEntryOutcome::NoBackup;
    }
    Steps steps(platform, messages);
    const WholeFile backup = loadBootText(platform, kBootBackupPath);
    if (!backup.ok()) return steps.fail("c:\\boot.zpv cannot be read", backup.error);
    const FileBefore backupBefore =
        fileBefore(kBootBackupPath, backup, attributesOf(platform, kBootBackupPath));
    // A boot.ini that is there but cannot be read could not be put back if a later step failed.
    const WholeFile boot = loadBootText(platform, kBootIniPath);
    // A missing boot.ini is allowed: the backup becomes it, and its undo deletes it again.
    if (!boot.ok() && !boot.error.notFound())
        return steps.fail("c:\\boot.ini cannot be read", boot.error);
    const FileBefore bootBefore =
        fileBefore(kBootIniPath, boot, attributesOf(platform, kBootIniPath));

    SetAttributes(platform, kBootIniPath, 0);
    if (const OsError e = writeWholeFile(platform, kBootIniPath, backup.bytes); e.code != 0) {
        // The failed write puts the old attributes back here, because boot.ini has no undo
        // recorded yet.
        if (bootBefore.existed) SetAttributes(platform, kBootIniPath, bootBefore.attributes);
        return steps.fail("c:\\boot.zpv cannot be put back as c:\\boot.ini", e);
    }
    // After the write, boot.ini gets the same attributes saveBootText gives it.
    SetAttributes(platform, kBootIniPath, kBootFileAttributes);
    steps.done([&platform, &bootBefore] { return putBack(platform, bootBefore); });

    // The backup is deleted only after boot.ini holds its bytes, so at no point are both copies
    // gone.
    SetAttributes(platform, kBootBackupPath, 0);
    if (const OsError e = platform.removeFile(kBootBackupPath); e.code != 0)
        return steps.fail("c:\\boot.zpv cannot be deleted", e);
    steps.done([&platform, &backupBefore] { return putBack(platform, backupBefore); });

    // As in addBootEntry, the setting changes last; its failure puts the backup back and then
    // boot.ini.
    if (!storeSetting(platform, kHkeyLocalMachine, bootItemKey(), "", "0"))
        return steps.fail(kSettingNotStored, {EIO});

    // The companion is no part of the boot configuration: one left behind is only reported.
    SetAttributes(platform, kCompanionCopyPath, 0);
    // Done after the setting, so its failure cannot undo anything; a copy that is already missing
    // is not reported.
    const OsError companion = platform.removeFile(kCompanionCopyPath);
    messages.show(kBootEntryRemoved, MsgIcon::Information);
    if (companion.code != 0 && !companion.notFound()) {
        messages.show(std::string(kCompanionCopyPath) + " could not be deleted: " +
                          reasonOf(platform, companion) + ".\r\nDelete it by hand.",
                      MsgIcon::Warning);
    }
    return BootEntryOutcome::Removed;
}

BootEntryOutcome toggleBootEntry(Platform& platform, Messages& messages,
                                 const std::string& currentFolder) {
    // Any value other than "1" leads to adding.
    if (loadSetting(platform, kHkeyLocalMachine, bootItemKey(), "") == "1")
        return removeBootEntry(platform, messages);
    return addBootEntry(platform, messages, currentFolder);
}

}  // namespace sectorama
