// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_messages.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace sectorama::cli {

namespace {

// MsgIcon::None, and any value outside the listed enumerators, gives the generic word "message".
const char* iconWord(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error:
            return "error";
        case MsgIcon::Warning:
            return "warning";
        case MsgIcon::Information:
            return "note";
        case MsgIcon::None:
            break;
    }
    return "message";
}

// Carriage returns are removed, so CRLF line ends in a message do not send the terminal's cursor
// back over the text already printed.
std::string withoutCarriageReturns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

}  // namespace

MsgAnswer TerminalMessages::show(const std::string& text, MsgIcon icon, const std::string& title,
                                 MsgButtons buttons) {
    const std::string shown = withoutCarriageReturns(text);
    err_ << iconWord(icon) << ": ";
    if (!title.empty()) err_ << title << ": ";
    err_ << shown << '\n';
    // An error or warning becomes problem_ even when the question is then answered OK. A Cancel
    // overwrites it with the "cancelled: " form, so a refused question is what the command
    // reports.
    if (icon == MsgIcon::Error || icon == MsgIcon::Warning) problem_ = shown;
    const MsgAnswer answered = answer(buttons);
    if (answered == MsgAnswer::Cancel) problem_ = "cancelled: " + shown;
    return answered;
}

MsgAnswer TerminalMessages::answer(MsgButtons buttons) {
    // The checks run in order: an OK-only box never asks, a default-Cancel box is refused even
    // under --yes, then --yes answers, then a non-terminal stdin refuses, and only then is the
    // user asked.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    // What such a question guards is for a command's --force, which keeps it from being asked.
    if (buttons == MsgButtons::OkCancelDefaultCancel) {
        err_ << "(--yes does not answer this question; the command's --force does) cancelled\n";
        return MsgAnswer::Cancel;
    }
    if (assumeYes_) return MsgAnswer::Ok;
    if (::isatty(STDIN_FILENO) == 0) {
        err_ << "(no terminal to answer; use --yes) cancelled\n";
        return MsgAnswer::Cancel;
    }
    err_ << "Continue? [y/N] " << std::flush;
    std::string reply;
    std::getline(std::cin, reply);
    // Only an exact "y", "Y" or "yes" counts; an empty reply, end of input or any other word gives
    // Cancel.
    return (reply == "y" || reply == "Y" || reply == "yes") ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

}  // namespace sectorama::cli
