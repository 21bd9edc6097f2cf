// SPDX-License-Identifier: GPL-3.0-or-later
// A command runner for the linux backend that records which argument vectors would run or start,
// and runs nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/command_runner.h"

namespace sectorama::test {

using Argv = std::vector<std::string>;

class RecordingRunner final : public CommandRunner {
  public:
    std::vector<Argv> ran;
    std::vector<Argv> started;
    // What startAs started, and as whom.
    struct UserStart {
        Argv argv;
        uid_t uid = 0;
        bool operator==(const UserStart&) const = default;
    };
    std::vector<UserStart> startedAs;
    // The exit status a run gives, and whether a start succeeds (false: the program is missing).
    std::function<int(const Argv&)> status = [](const Argv&) { return 0; };
    std::function<bool(const Argv&)> startable = [](const Argv&) { return true; };
    // What a run writes to its stderr.
    std::function<std::string(const Argv&)> errors = [](const Argv&) { return std::string(); };

    int run(const Argv& argv) override {
        ran.push_back(argv);
        return status(argv);
    }
    ProgramOutcome runForErrors(const Argv& argv) override { return {run(argv), errors(argv)}; }
    bool start(const Argv& argv) override {
        started.push_back(argv);
        return startable(argv);
    }
    bool startAs(const Argv& argv, const InvokingUser& user) override {
        startedAs.push_back({argv, user.uid});
        return startable(argv);
    }
};

}  // namespace sectorama::test
