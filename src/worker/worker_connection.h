// SPDX-License-Identifier: GPL-3.0-or-later
// The window's one worker, shared by its runs and its device queries so that pkexec asks once a
// session. A worker that went away is replaced by the next caller; what was open on it is lost
// with it, which `generation` lets its handles see.
#pragma once

#include <memory>

#include "worker/worker_client.h"

namespace sectorama::worker {

class WorkerConnection {
  public:
    explicit WorkerConnection(WorkerCommand command) : command_(std::move(command)) {}

    // The worker serving now; a new one when none is or the last one went away.
    WorkerClient& client();
    // The same for the panels' queries, except after a worker that never welcomed the window (its
    // pkexec was refused or cancelled): a query asks nobody then, so that a window full of queries
    // does not ask for the password again and again; the next run tries anew.
    WorkerClient* queryClient();
    // The worker serving now when it is still usable; never starts one.
    WorkerClient* serving() { return client_ && client_->usable() ? client_.get() : nullptr; }
    // Lets the worker go after a run it did not finish; the next caller starts another.
    void drop();
    // Counts the workers started: a handle opened on one is void on the next.
    uint64_t generation() const { return generation_; }
    // The worker serving now, for tests; -1 when none runs.
    pid_t pid() const { return client_ ? client_->pid() : -1; }

  private:
    WorkerCommand command_;
    std::unique_ptr<WorkerClient> client_;
    uint64_t generation_ = 0;
    bool startRefused_ = false;
};

}  // namespace sectorama::worker
