// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/worker_tasks.h"

namespace sectorama {

// Runs each task in the worker through the shared connection and turns the outcome back into the
// result type the caller expects. perform asks the connection's client, which starts a worker when
// none is usable. Without an outcome, perform drops the worker, shows the refusal or
// kWorkerStopped, and puts the view back with endRun. outcome takes the expected alternative from
// the RunOutcome variant.
std::optional<RunOutcome> WorkerTasks::perform(const RunRequest& request, Messages& messages,
                                               OperationView& view) {
    worker::ClientRun run = connection_->client().run(request, view, messages);
    if (run.outcome) return std::move(run.outcome);
    connection_->drop();
    messages.show(run.refusal.empty() ? kWorkerStopped : run.refusal, MsgIcon::Error);
    // The run's own end never came: the window's buttons and abort field are put back here.
    endRun(view);
    return std::nullopt;
}

template <typename Result>
Result WorkerTasks::outcome(const RunRequest& request, Messages& messages, OperationView& view) {
    std::optional<RunOutcome> got = perform(request, messages, view);
    if (got && std::holds_alternative<Result>(*got)) return std::get<Result>(std::move(*got));
    // Example: a SurfaceRun outcome where an OperationRun was expected, or no outcome at all,
    // gives an OperationRun with failed set.
    Result failed;
    failed.failed = true;
    return failed;
}

OperationRun WorkerTasks::createImage(Messages& messages, OperationView& view,
                                      const ImageCreationPlan& plan, const MapRequest& map,
                                      const std::function<bool()>&) {
    return outcome<OperationRun>(CreateImageRun{plan, map}, messages, view);
}

OperationRun WorkerTasks::restoreImage(Messages& messages, OperationView& view,
                                       const RestorePlan& plan) {
    return outcome<OperationRun>(RestoreImageRun{plan}, messages, view);
}

OperationRun WorkerTasks::copyDisk(Messages& messages, OperationView& view, const CopyPlan& plan,
                                   const MapRequest& map) {
    return outcome<OperationRun>(CopyDiskRun{plan, map}, messages, view);
}

SurfaceRun WorkerTasks::surfaceFullTest(Messages& messages, OperationView& view,
                                        const SurfaceTestSettings& settings, int64_t diskSectors) {
    return outcome<SurfaceRun>(SurfaceTestRun{settings, diskSectors}, messages, view);
}

}  // namespace sectorama
