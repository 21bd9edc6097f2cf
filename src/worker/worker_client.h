// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the worker: starts it with a socketpair on its stdin and stdout, greets it,
// and serves a run: the run's view calls and boxes arrive as messages and are made on the window's
// own view and boxes, Abort goes out when the view asks for it, and the window's thread never
// waits on a disk (it idles its view every ~15 ms while it waits for the worker).
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "worker/fd_link.h"
#include "worker/protocol.h"
#include "worker/tasks.h"

namespace sectorama::worker {

struct WorkerCommand {
    // The program and its arguments, never through a shell: {"pkexec", WORKER} for the real
    // system, {WORKER} for a virtual machine.
    std::vector<std::string> argv;
    std::optional<std::string> machineDir;  // sent in the Hello
};

struct ClientRun {
    std::optional<RunOutcome> outcome;  // the run's result
    // Without a result: what the worker refused (its Error), or empty when it went away.
    std::string refusal;
};

class WorkerClient {
  public:
    // Starts the worker; it is greeted with the first run.
    explicit WorkerClient(const WorkerCommand& command);
    // Says Bye and lets the worker end.
    ~WorkerClient();
    WorkerClient(const WorkerClient&) = delete;
    WorkerClient& operator=(const WorkerClient&) = delete;

    // False once the worker went away or refused what it was sent: the next run needs a new one.
    bool usable() const { return usable_; }
    pid_t pid() const { return pid_; }
    // True once the worker welcomed this window.
    bool greeted() const { return greeted_; }
    ClientRun run(const RunRequest& request, OperationView& view, Messages& messages);
    // One device call outside a run: its DeviceReply, or the Error that refused it. nullopt when
    // the worker cannot be asked (gone, not greeted, or in a run: the window's event loop runs
    // while it waits, and a query made from there must not cut into the run's messages).
    std::optional<Frame> call(std::span<const uint8_t> request);
    // Why the greeting failed, when it did.
    const std::string& refusal() const { return refusal_; }

  private:
    bool greet(OperationView* view, std::string& refusal);
    // Waits for the next message, idling the view when there is one; nullopt when the worker went
    // away.
    std::optional<Frame> next(OperationView* view);
    bool handleDuringRun(const Frame& frame, OperationView& view, Messages& messages,
                         ClientRun& out, bool& done);
    void reap(int waitMs);
    // Ends the connection to a worker that is gone or cannot be followed.
    void abandon();

    std::unique_ptr<FdLink> link_;
    std::optional<std::string> machineDir_;
    pid_t pid_ = -1;
    bool usable_ = false;
    bool greeted_ = false;
    bool abortSent_ = false;
    bool inRun_ = false;
    std::string refusal_;
};

}  // namespace sectorama::worker
