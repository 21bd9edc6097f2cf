// SPDX-License-Identifier: GPL-3.0-or-later
// Which disk work the window does where: through the worker (a virtual machine, or a window that
// is not root on the real system), or in its own process (a window already running as root).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "worker/tasks.h"
#include "worker/worker_client.h"

namespace sectorama {

// The worker's program: beside the window's own (a build tree) when it is there, else where an
// install puts it relative to the window's folder (../libexec/sectorama from bin).
std::string workerProgram(const std::string& programFolder);

// How the window starts its worker: the worker itself on a virtual machine (its folder made
// absolute, for the Hello), through pkexec on the real system.
worker::WorkerCommand workerCommand(const std::string& program,
                                    const std::optional<std::string>& machineDir);

// Where the window's disk work goes: its runs, and the platform its panels ask.
struct WindowBackends {
    std::unique_ptr<Tasks> tasks;
    // The worker's platform; null when the window's own serves (a root window).
    std::unique_ptr<Platform> remote;
    Platform* platform = nullptr;  // the one the window uses
};

// `platform` (not owned, outliving the result) is the window's own: it serves a window running as
// root on the real system whole, and otherwise keeps what is the user's.
WindowBackends windowBackends(Platform& platform, const std::optional<std::string>& machineDir,
                              bool runningAsRoot);

}  // namespace sectorama
