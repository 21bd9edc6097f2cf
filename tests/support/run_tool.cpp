// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/run_tool.h"

#include "platform/common/run_and_wait.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace sectorama::test {

// Runs the argument vector through runAndWait and copies its exit code and output into the test's
// own result type.
ToolResult runTool(const std::vector<std::string>& argv, const std::string& input) {
    const ProgramResult r = runAndWait(argv, input);
    return {r.exitCode, r.output};
}

bool haveTool(const std::string& program) {
    // A name containing a slash is taken as a path and checked for execute permission as it
    // stands, with no PATH search.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    // With PATH unset, only /usr/bin and /bin are searched, split on ':' like PATH itself.
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    // These are tried after PATH, so a tool installed only in an sbin folder is found even when
    // PATH leaves those folders out.
    for (const char* dir : {"/usr/sbin", "/sbin"}) {
        if (::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool isRoot() {
    return ::geteuid() == 0;
}

}  // namespace sectorama::test
