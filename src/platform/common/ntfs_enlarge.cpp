// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/ntfs_enlarge.h"

#include <sstream>

#include "platform/common/run_and_wait.h"
#include "platform/common/tool_packages.h"

namespace sectorama {

namespace {

// The lines of ntfsresize's output that say what went wrong, or its last line.
std::string problemOf(const std::string& output) {
    std::istringstream lines(output);
    std::string errors;
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        last = line;
        if (line.find("ERROR") != std::string::npos || line.find("Error") != std::string::npos) {
            errors += (errors.empty() ? "" : " ") + line;
        }
    }
    return errors.empty() ? last : errors;
}

}  // namespace

NtfsEnlargement growNtfsWithNtfsresize(const std::string& target, uint64_t sizeBytes) {
    // --force: no question and no refusal of a volume marked for checking, which every volume
    // ntfsresize changed is, so a restored one may be too; the answer below covers the question
    // should a version ask it all the same.
    const std::string path = target.starts_with('-') ? "./" + target : target;
    const ProgramResult result = runAndWait(
        {"ntfsresize", "--force", "--no-progress-bar", "--size", std::to_string(sizeBytes), path},
        "y\n");
    if (result.exitCode == 0) return {true, {}};
    if (!result.started) return {false, toolNotStartedText("ntfsresize")};
    return {false, "ntfsresize: " + problemOf(result.output)};
}

}  // namespace sectorama
