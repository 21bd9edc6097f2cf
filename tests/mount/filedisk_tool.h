// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built filedisk and explorer with their folders in a test's temporary folder, so that a
// test never touches /media/sectorama or the records of the machine's own mounts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace sectorama::test {

struct FileDiskTool {
    explicit FileDiskTool(const std::filesystem::path& dir)
        : media(dir / "media"), state(dir / "state") {}

    // `program` with `args`, the folders set and `pathFirst` (if any) searched before PATH.
    ToolResult run(const char* program, const std::vector<std::string>& args,
                   const std::string& pathFirst = {},
                   const std::vector<std::string>& extraEnv = {}) const {
        std::vector<std::string> argv{"env", "SECTORAMA_FILEDISK_MEDIA=" + media.string(),
                                      "SECTORAMA_FILEDISK_STATE=" + state.string()};
        if (!pathFirst.empty()) {
            const char* path = std::getenv("PATH");
            argv.push_back("PATH=" + pathFirst + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        }
        argv.insert(argv.end(), extraEnv.begin(), extraEnv.end());
        argv.push_back(program);
        argv.insert(argv.end(), args.begin(), args.end());
        return runTool(argv);
    }
    ToolResult filedisk(const std::vector<std::string>& args,
                        const std::string& pathFirst = {}) const {
        return run(SECTORAMA_FILEDISK_PATH, args, pathFirst);
    }

    std::filesystem::path media;
    std::filesystem::path state;
};

}  // namespace sectorama::test
