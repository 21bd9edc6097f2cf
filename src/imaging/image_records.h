// SPDX-License-Identifier: GPL-3.0-or-later
// What a new image leaves beside it: FILE.map, the rescue map of the volume it was read from
// (always, so that a clean one proves the image whole and a damaged one can be completed by
// ddrescue), and FILE.sha256, the checksum of its bytes as written. Both are written, to files of
// their own beside the image, before the image takes its place, and the records of an older image
// of the name are removed before then: whatever step a failure or a crash stops at, no record
// beside the image describes other bytes.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "rescue/file_beside.h"
#include "rescue/run_map.h"
#include "rescue/sha256.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

class ImageRecords {
  public:
    // imagePath: the image file as chosen (open()'s path text).
    ImageRecords(Platform& platform, const std::string& imagePath);

    // Writes the run's records beside the image's name: the map always, the checksum when the
    // hash took every byte of the image and nothing was lost on the way. nullopt when done, else
    // the message that says which could not be written and why.
    std::optional<std::string> write(const MapRecorder& map, const MapOrigin& origin, Sha256& hash,
                                     const TransferResult& result);
    // Removes the map and the checksum of an older image of the name; nullopt when done or there
    // were none, else the message.
    std::optional<std::string> removeOlder();
    // The written records take their places; the image is in its place. nullopt when done.
    std::optional<std::string> putInPlace();

  private:
    Platform& platform_;
    std::string imagePath_;
    FileBeside map_;
    FileBeside checksum_;
    bool checksumWritten_ = false;
};

}  // namespace sectorama
