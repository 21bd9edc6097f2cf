// Runs an outside program with an argument vector (never through a shell) and waits for it.
#pragma once

#include <string>
#include <vector>

namespace sectorama {

struct ProgramResult {
    int exitCode = -1;   // -1 when it could not be started or did not exit normally
    std::string output;  // its stdout and stderr together
};

// `input` is written to its stdin, which is then closed.
ProgramResult runAndWait(const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace sectorama
