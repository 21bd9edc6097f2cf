// Message boxes on a terminal: printed to stderr; OK/Cancel questions answered by --yes, by the
// user at a terminal, or Cancel when nobody can answer.
#pragma once

#include <iosfwd>

#include "views/messages.h"

namespace sectorama::cli {

class TerminalMessages final : public Messages {
  public:
    TerminalMessages(std::ostream& err, bool assumeYes) : err_(err), assumeYes_(assumeYes) {}
    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title,
                   MsgButtons buttons) override;

  private:
    std::ostream& err_;
    bool assumeYes_;
};

}  // namespace sectorama::cli
