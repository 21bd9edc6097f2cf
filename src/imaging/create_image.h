// SPDX-License-Identifier: GPL-3.0-or-later
// The image creation window's run: open and lock the source volume, open the image file, and the
// copy itself. The window (GUI or terminal) only shows what the run reports.
#pragma once

#include <functional>

#include "imaging/image_creation_plan.h"
#include "rescue/run_map.h"
#include "transfer/operation_run.h"

namespace sectorama {

// A click of "&Create Image File"; refused with a warning, before anything is opened, when there
// is nothing to image. The run does what the plan says when it starts; only whether a copy of the
// boot sector ends the image is asked again after the blocks, of `bootSectorCopyAfterBlocks` when
// given (the window's panel stays usable during a run, and its kind is looked at then), else of
// the plan. Its handles are its own and closed when it returns. The image is written to a partial
// file beside the destination, with its rescue map saved as it goes; it takes the destination's
// place when the run finishes, or when there was no older image to keep. Its rescue map and
// checksum are written beside it then (the map also where `map` asks). map.rescue: how far the
// rescue goes, and whether it carries on an interrupted run.
OperationRun createImage(Platform& platform, Messages& messages, OperationView& view,
                         const ImageCreationPlan& plan, const MapRequest& map = {},
                         const std::function<bool()>& bootSectorCopyAfterBlocks = {});

}  // namespace sectorama
