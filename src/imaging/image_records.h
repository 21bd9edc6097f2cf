// What a new image leaves beside it: FILE.map, the rescue map of the volume it was read from
// (always, so that a clean one proves the image whole and a damaged one can be completed by
// ddrescue), and FILE.sha256, the checksum of its bytes as written.
#pragma once

#include <string>

#include "platform/platform.h"
#include "rescue/run_map.h"
#include "rescue/sha256.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

// The image is in its place. The checksum is written when the hash took every byte of the image
// and nothing was lost on the way; otherwise a checksum of an older image is removed, so that
// none describes other bytes. A file that cannot be written is a line in the run's log.
void writeImageRecords(Platform& platform, OperationView& view, const std::string& imagePath,
                       const MapRecorder& map, Sha256& hash, const TransferResult& result,
                       const MapRequest& request);

}  // namespace sectorama
