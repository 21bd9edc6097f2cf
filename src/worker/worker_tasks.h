// SPDX-License-Identifier: GPL-3.0-or-later
// The runs in the root worker. One worker serves the window's runs one after another (so that
// pkexec asks once); a worker that went away is replaced at the next run.
#pragma once

#include <memory>

#include "worker/tasks.h"
#include "worker/worker_connection.h"

namespace sectorama {

// The window's box when the worker went away during a run; the window stays usable.
inline constexpr const char* kWorkerStopped = "The disk worker stopped. The run did not finish.";

class WorkerTasks final : public Tasks {
  public:
    explicit WorkerTasks(worker::WorkerCommand command)
        : connection_(std::make_shared<worker::WorkerConnection>(std::move(command))) {}
    // Shares the worker with the window's device queries.
    explicit WorkerTasks(std::shared_ptr<worker::WorkerConnection> connection)
        : connection_(std::move(connection)) {}

    OperationRun createImage(Messages& messages, OperationView& view, const ImageCreationPlan& plan,
                             const MapRequest& map,
                             const std::function<bool()>& bootSectorCopyAfterBlocks = {}) override;
    OperationRun restoreImage(Messages& messages, OperationView& view,
                              const RestorePlan& plan) override;
    OperationRun copyDisk(Messages& messages, OperationView& view, const CopyPlan& plan,
                          const MapRequest& map) override;
    SurfaceRun surfaceFullTest(Messages& messages, OperationView& view,
                               const SurfaceTestSettings& settings, int64_t diskSectors) override;

    // The worker now serving, for tests; -1 when none runs.
    pid_t workerPid() const { return connection_->pid(); }

  private:
    // The run's result; nullopt when it has none (the box said why, the view was reset).
    std::optional<RunOutcome> perform(const RunRequest& request, Messages& messages,
                                      OperationView& view);
    template <typename Result>
    Result outcome(const RunRequest& request, Messages& messages, OperationView& view);

    std::shared_ptr<worker::WorkerConnection> connection_;
};

}  // namespace sectorama
