// SPDX-License-Identifier: GPL-3.0-or-later
// Runs an outside program with an argument vector (never through a shell) and waits for it.
#pragma once

#include <spawn.h>

#include <string>
#include <vector>

namespace sectorama {

// The program argv[0] names: a name with a slash as it is, else the first executable of that name
// on the search path, then in sbin; the name itself when there is none.
std::string findProgram(const std::string& name);

struct ProgramResult {
    int exitCode = -1;     // -1 when it could not be started or did not exit normally
    bool started = false;  // false when the program was not found or could not be executed
    std::string output;    // its stdout and stderr together
};

// The calls that give the child its stdin, stdout and stderr; tests hand in failing ones, since
// a real failure (memory) cannot be brought about at will.
struct SpawnFileActionCalls {
    int (*init)(posix_spawn_file_actions_t*) = ::posix_spawn_file_actions_init;
    int (*adddup2)(posix_spawn_file_actions_t*, int, int) = ::posix_spawn_file_actions_adddup2;
};

// `input` is written to its stdin, which is then closed. When the child's standard streams
// cannot be set up, nothing is started (exit code -1).
ProgramResult runAndWait(const std::vector<std::string>& argv, const std::string& input = {},
                         const SpawnFileActionCalls& calls = {});

// The same with nothing on stdin, its stdout dropped and `output` holding its stderr alone: for a
// tool that tells on stdout what it did and on stderr what went wrong.
ProgramResult runAndWaitForErrors(const std::vector<std::string>& argv);

}  // namespace sectorama
