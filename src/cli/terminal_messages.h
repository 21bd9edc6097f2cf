// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes on a terminal: printed to stderr; OK/Cancel questions answered by --yes, by the
// user at a terminal, or Cancel when nobody can answer. A question whose default is Cancel is
// answered Cancel: only a command's --force, which keeps the core from asking it, goes past it.
#pragma once

#include <iosfwd>

#include "cli/command.h"
#include "views/messages.h"

namespace sectorama::cli {

class TerminalMessages final : public Messages {
  public:
    // An error or warning shown, or a question answered Cancel, becomes the command's problem.
    TerminalMessages(CommandContext& context, bool assumeYes)
        : err_(context.err), assumeYes_(assumeYes), problem_(context.problem) {}
    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title,
                   MsgButtons buttons) override;

  private:
    MsgAnswer answer(MsgButtons buttons);

    std::ostream& err_;
    bool assumeYes_;
    std::string& problem_;
};

}  // namespace sectorama::cli
