// The runs in the root worker. One worker serves the window's runs one after another (so that
// pkexec asks once); a worker that went away is replaced at the next run.
#pragma once

#include <memory>

#include "worker/tasks.h"
#include "worker/worker_client.h"

namespace sectorama {

// The window's box when the worker went away during a run; the window stays usable.
inline constexpr const char* kWorkerStopped = "The disk worker stopped. The run did not finish.";

class WorkerTasks final : public Tasks {
  public:
    explicit WorkerTasks(worker::WorkerCommand command) : command_(std::move(command)) {}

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
    pid_t workerPid() const { return client_ ? client_->pid() : -1; }

  private:
    // The run's result; nullopt when it has none (the box said why, the view was reset).
    std::optional<RunOutcome> perform(const RunRequest& request, Messages& messages,
                                      OperationView& view);
    template <typename Result>
    Result outcome(const RunRequest& request, Messages& messages, OperationView& view);

    worker::WorkerCommand command_;
    std::unique_ptr<worker::WorkerClient> client_;
};

}  // namespace sectorama
