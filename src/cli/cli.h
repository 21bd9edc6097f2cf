// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line front end: parses global options and runs one command.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_factory.h"

namespace sectorama::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDataErrors = 3;   // blocks were not read or not written
inline constexpr int kExitNoSmartData = 4;  // no S.M.A.R.T. attribute data, or refused ones

// args excludes the program name. Output goes to out, messages and logs to err. An exception
// that escapes a command ends it with its message on err and status 1, never with an abort.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same with the platform made by `make` from --machine (tests wrap the one makePlatform makes).
using PlatformMaker = std::function<PlatformChoice(const std::optional<std::string>& machineDir)>;
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const PlatformMaker& make);

}  // namespace sectorama::cli
