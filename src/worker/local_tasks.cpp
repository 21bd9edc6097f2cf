// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/local_tasks.h"

namespace sectorama {

// Each run passes straight to the core function of the same name (the surface test to fullTest),
// with the platform this object was built with added; no message is sent. The boot sector callback
// goes through unchanged, and it may be empty.
OperationRun LocalTasks::createImage(Messages& messages, OperationView& view,
                                     const ImageCreationPlan& plan, const MapRequest& map,
                                     const std::function<bool()>& bootSectorCopyAfterBlocks) {
    return sectorama::createImage(platform_, messages, view, plan, map, bootSectorCopyAfterBlocks);
}

OperationRun LocalTasks::restoreImage(Messages& messages, OperationView& view,
                                      const RestorePlan& plan) {
    return sectorama::restoreImage(platform_, messages, view, plan);
}

OperationRun LocalTasks::copyDisk(Messages& messages, OperationView& view, const CopyPlan& plan,
                                  const MapRequest& map) {
    return sectorama::copyDisk(platform_, messages, view, plan, map);
}

// diskSectors goes to the test as the caller gave it; this layer neither checks nor clamps it.
SurfaceRun LocalTasks::surfaceFullTest(Messages& messages, OperationView& view,
                                       const SurfaceTestSettings& settings, int64_t diskSectors) {
    return fullTest(platform_, messages, view, settings, diskSectors);
}

}  // namespace sectorama
