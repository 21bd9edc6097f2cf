// SPDX-License-Identifier: GPL-3.0-or-later
// Runs an outside tool (mkfs.vfat, mkntfs, sfdisk, ...) with an argument vector, no shell, and
// waits for it.
#pragma once

#include <string>
#include <vector>

namespace sectorama::test {

struct ToolResult {
    int exitCode = -1;   // -1 when the tool could not be started
    std::string output;  // stdout and stderr together
};

ToolResult runTool(const std::vector<std::string>& argv, const std::string& input = {});
// True when the program is found on PATH (or is an executable path).
bool haveTool(const std::string& program);
bool isRoot();

}  // namespace sectorama::test
