// The image creation window's run: open and lock the source volume, open the image file, and
// MakeImage, the copy itself. The window (GUI or terminal) only shows what the run reports.
#pragma once

#include "imaging/create_panel.h"
#include "imaging/image_replacement.h"
#include "imaging/image_handles.h"

namespace sectorama {

// A click of "&Create Image File"; refused with a warning, before anything is opened, when there is
// nothing to image (imageHasSectors). handles: CreateImage's fields (volumeHandle = the source,
// modeRead; imageHandle = the file written beside the destination, modeImageCreate), both closed
// when it returns. The panel and the hidden fields are read when needed, so the window passes its
// live copies.
OperationRun runCreateImage(Platform& platform, Messages& messages, OperationView& view,
                            ImageHandles& handles, const CreatePanel& panel,
                            const MainState& state);

// The copy, with both handles open: the block loop, the boot sector copy of a complete NTFS
// image and the closing lines; then the new image takes the destination's place (`replacement`
// opened imageHandle), and the error boxes.
OperationRun MakeImage(Messages& messages, OperationView& view, ImageHandles& handles,
                       const CreatePanel& panel, const MainState& state,
                       ImageReplacement& replacement);

}  // namespace sectorama
