// SPDX-License-Identifier: GPL-3.0-or-later
// Starts outside programs with an argument vector, never through a shell. An interface so that
// tests can see which command would run without running it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/invoking_user.h"
#include "platform/types.h"

namespace sectorama {

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Runs argv (argv[0] looked up on PATH, then in sbin) and waits for it. Returns its exit
    // status; -1 when it could not be started or did not exit by itself.
    virtual int run(const std::vector<std::string>& argv) = 0;
    // The same, with what the program wrote to its stderr (its stdout is dropped).
    virtual ProgramOutcome runForErrors(const std::vector<std::string>& argv) = 0;
    // Starts argv in a session of its own and does not wait; the child is still reaped when it
    // ends, so none is left behind as a zombie. False when it could not be started.
    virtual bool start(const std::vector<std::string>& argv) = 0;
    // start() as `user`: the child takes the user's groups, group and user id, and HOME, USER and
    // LOGNAME, before the program is executed; when any of that fails, nothing is started and
    // false returned. Only a process running as root can do it.
    virtual bool startAs(const std::vector<std::string>& argv, const InvokingUser& user) = 0;
};

// The runner that really starts programs (posix_spawnp).
std::shared_ptr<CommandRunner> makeSpawnRunner();

}  // namespace sectorama
