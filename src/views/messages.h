// SPDX-License-Identifier: GPL-3.0-or-later
// How the core shows a message box: the GUI shows a dialog, the CLI prints, tests script answers.
#pragma once

#include <string>

namespace sectorama {

// The message box icons of the system, by their published numbers.
enum class MsgIcon { None = 0, Error = 16, Warning = 48, Information = 64 };
// OkCancelDefaultCancel: a question before a write that may leave something unusable; Enter
// answers Cancel, and the command line's --yes does not answer it.
enum class MsgButtons { Ok, OkCancel, OkCancelDefaultCancel };
enum class MsgAnswer { Ok, Cancel };

// The title a message box carries when none is given.
inline constexpr const char* kProgramTitle = "Sectorama";
// The title of the safe-mode warnings before a restore or a disk copy.
inline constexpr const char* kWarningTitle = "Warning!";

class Messages {
  public:
    virtual ~Messages() = default;
    // Shows text (lines separated by CR LF) and waits for the answer. An empty title means the
    // program's title.
    virtual MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title = {},
                           MsgButtons buttons = MsgButtons::Ok) = 0;
};

}  // namespace sectorama
