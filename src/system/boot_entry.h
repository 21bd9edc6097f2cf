// SPDX-License-Identifier: GPL-3.0-or-later
// The safe-boot menu entry: one line at the end of c:\boot.ini that starts the default Windows
// installation in minimal safe mode with the program's companion as its shell, with a byte copy of
// the file taken first (c:\boot.zpv) to put back later. The setting "bootitem" records which of
// the two the next press does. boot.ini, the backup and the setting always agree: a step that
// fails undoes what was done before it and says so.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kBootIniPath = R"(c:\boot.ini)";
inline constexpr const char* kBootBackupPath = R"(c:\boot.zpv)";
inline constexpr const char* kCompanionName = "ormb.exe";  // taken from the current folder
inline constexpr const char* kCompanionCopyPath = R"(c:\ormb.exe)";
inline constexpr const char* kBootMenuTitle = "Quillfen Sectorama";
inline constexpr const char* kDefaultLookupFallback = "oops...data not in file!";

inline constexpr const char* kBootEntryExists = "Boot menu item already exists! ";
inline constexpr const char* kBootBackupMissing = "Error retrieving boot.ini backup file! ";
inline constexpr const char* kBootEntryAdded =
    "Menu item has been added to the boot menu.\r\nSelect Sectorama menu item from the boot-\r\n"
    "menu to run the program in safe mode";
inline constexpr const char* kBootEntryRemoved =
    "Original boot configuration was successfully restored.";

enum class BootEntryOutcome {
    Added,
    Removed,           // also when c:\ormb.exe could not be deleted (a warning says so)
    AlreadyThere,      // a backup exists: nothing was changed
    NoBackup,          // nothing to put back: nothing was changed
    NothingChanged,    // a check failed, or a step failed and what was done is undone
    LeftInconsistent,  // a step failed and undoing it failed too (the message says what is left)
};

// The line that boots `defaultPath` in minimal safe mode with the alternate shell:
// PATH="Quillfen Sectorama" /safeboot:minimal(alternateshell)
std::string bootEntryLine(std::string_view defaultPath);

// The new file text before saveBootText adds its CR LF: the text without blanks (spaces only) at
// its very beginning and end, CR LF, the entry line.
std::string textWithEntry(std::string_view bootText, std::string_view defaultPath);

// addBootEntry. Refused, with nothing changed, when the backup exists, c: is not reachable,
// boot.ini cannot be read or names no default installation, or the companion cannot be copied.
// The backup is a plain file (no attributes), so that nothing stands in the way of deleting it.
BootEntryOutcome addBootEntry(Platform& platform, Messages& messages,
                              const std::string& currentFolder);

// removeBootEntry: boot.ini becomes the backup's bytes again (read-only, hidden and system), the
// backup and c:\ormb.exe are deleted.
BootEntryOutcome removeBootEntry(Platform& platform, Messages& messages);

// The bootmenu button: removes the entry when the setting reads "1", adds it otherwise.
BootEntryOutcome toggleBootEntry(Platform& platform, Messages& messages,
                                 const std::string& currentFolder);

}  // namespace sectorama
