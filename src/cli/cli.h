// The command-line front end: parses global options and runs one command.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace sectorama::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDataErrors = 3;   // blocks were not read or not written
inline constexpr int kExitNoSmartData = 4;  // no S.M.A.R.T. attribute data, or refused ones

// args excludes the program name. Output goes to out, messages and logs to err.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sectorama::cli
