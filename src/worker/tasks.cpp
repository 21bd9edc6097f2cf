// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/tasks.h"

namespace sectorama {

// Each alternative is sent to its own Tasks method by a local visitor that holds the three
// references. createImage is called without bootSectorCopyAfterBlocks, so it gets the empty
// default function. The OperationRun or SurfaceRun that comes back becomes the matching RunOutcome
// alternative.
RunOutcome performRun(Tasks& tasks, Messages& messages, OperationView& view,
                      const RunRequest& request) {
    struct Perform {
        Tasks& tasks;
        Messages& messages;
        OperationView& view;
        RunOutcome operator()(const CreateImageRun& r) const {
            return tasks.createImage(messages, view, r.plan, r.map);
        }
        RunOutcome operator()(const RestoreImageRun& r) const {
            return tasks.restoreImage(messages, view, r.plan);
        }
        RunOutcome operator()(const CopyDiskRun& r) const {
            return tasks.copyDisk(messages, view, r.plan, r.map);
        }
        RunOutcome operator()(const SurfaceTestRun& r) const {
            return tasks.surfaceFullTest(messages, view, r.settings, r.diskSectors);
        }
    };
    return std::visit(Perform{tasks, messages, view}, request);
}

}  // namespace sectorama
