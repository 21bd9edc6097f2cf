// SPDX-License-Identifier: GPL-3.0-or-later
// The runs the windows start, behind one interface: in this process (LocalTasks: the command line,
// a window already running as root, the tests) or in the root worker (WorkerTasks).
#pragma once

#include <cstdint>
#include <functional>
#include <variant>

#include "diskcopy/disk_copy.h"
#include "imaging/create_image.h"
#include "imaging/restore_image.h"
#include "surface/surface_run.h"

namespace sectorama {

class Tasks {
  public:
    virtual ~Tasks() = default;
    // `bootSectorCopyAfterBlocks`: whether the image ends with a copy of the boot sector, asked
    // again after the blocks where the run can still ask the panel (in this process); a run in
    // the worker keeps the plan's answer.
    virtual OperationRun createImage(
        Messages& messages, OperationView& view, const ImageCreationPlan& plan,
        const MapRequest& map, const std::function<bool()>& bootSectorCopyAfterBlocks = {}) = 0;
    virtual OperationRun restoreImage(Messages& messages, OperationView& view,
                                      const RestorePlan& plan) = 0;
    virtual OperationRun copyDisk(Messages& messages, OperationView& view, const CopyPlan& plan,
                                  const MapRequest& map) = 0;
    // The full surface test of `diskSectors` sectors (the queries around it are the caller's).
    virtual SurfaceRun surfaceFullTest(Messages& messages, OperationView& view,
                                       const SurfaceTestSettings& settings,
                                       int64_t diskSectors) = 0;
};

// A run's inputs and its result as one value each, as they travel to the worker and back.
struct CreateImageRun {
    ImageCreationPlan plan;
    MapRequest map;
};
struct RestoreImageRun {
    RestorePlan plan;
};
struct CopyDiskRun {
    CopyPlan plan;
    MapRequest map;
};
struct SurfaceTestRun {
    SurfaceTestSettings settings;
    int64_t diskSectors = 0;
};
using RunRequest = std::variant<CreateImageRun, RestoreImageRun, CopyDiskRun, SurfaceTestRun>;
using RunOutcome = std::variant<OperationRun, SurfaceRun>;

// The request made on `tasks`.
RunOutcome performRun(Tasks& tasks, Messages& messages, OperationView& view,
                      const RunRequest& request);

}  // namespace sectorama
