// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image_records.h"

#include <cerrno>

#include "rescue/image_checksum.h"
#include "rescue/map_names.h"

namespace sectorama {

namespace {

constexpr const char* kMapNotWritten = "The rescue map could not be written: ";
constexpr const char* kChecksumNotWritten = "The checksum file could not be written: ";

// This views the string's bytes without copying them, so the span stays valid only while `text`
// lives, which here is for the length of one write call.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The map and checksum paths are derived from the image's name, so each record sits beside the
// image it describes.
ImageRecords::ImageRecords(Platform& platform, const std::string& imagePath)
    : platform_(platform),
      imagePath_(imagePath),
      map_(platform, imageMapPath(imagePath)),
      checksum_(platform, checksumPathOf(imagePath)) {}

std::optional<std::string> ImageRecords::write(const MapRecorder& map, const MapOrigin& origin,
                                               Sha256& hash, const TransferResult& result) {
    // The map is written first and on every call; if it fails, the checksum is never tried.
    if (auto problem = map_.write(bytesOf(rescueMapText(map.map(), origin))))
        return kMapNotWritten + *problem;
    // The checksum is only written when the hash saw exactly the bytes written and no block was
    // lost. For example, 1000 hashed and 1000 written with no lost blocks gives a digest, while
    // 990 hashed skips the checksum without an error.
    const bool whole = result.hashedBytes && *result.hashedBytes == result.bytesWritten &&
                       result.blocksNotWritten == 0;
    const std::optional<Sha256Digest> digest = whole ? hash.finish() : std::nullopt;
    if (!digest) return std::nullopt;
    if (auto problem = checksum_.write(bytesOf(imageChecksumText(imagePath_, *digest))))
        return kChecksumNotWritten + *problem;
    // This flag lets putInPlace skip a checksum file that was never written.
    checksumWritten_ = true;
    return std::nullopt;
}

std::optional<std::string> ImageRecords::removeOlder() {
    struct Older {
        const FileBeside& record;
        const char* what;
    };
    for (const Older& older :
         {Older{map_, "The rescue map"}, Older{checksum_, "The checksum file"}}) {
        const OsError removed = platform_.removeFile(older.record.destination());
        // ENOENT means there was no older record, which counts as done; any other error returns at
        // once, so the checksum is not removed after the map's removal fails.
        if (removed.code != 0 && removed.code != ENOENT)
            return std::string(older.what) +
                   " of an older image could not be removed: " + older.record.destination() + ": " +
                   errorProblem(platform_, removed);
    }
    return std::nullopt;
}

std::optional<std::string> ImageRecords::putInPlace() {
    // The map is placed before the checksum, and a failure returns before the checksum is moved.
    if (const OsError placed = map_.putInPlace(); placed.code != 0)
        return kMapNotWritten + map_.destination() + ": " + errorProblem(platform_, placed);
    if (!checksumWritten_) return std::nullopt;
    if (const OsError placed = checksum_.putInPlace(); placed.code != 0)
        return kChecksumNotWritten + checksum_.destination() + ": " +
               errorProblem(platform_, placed);
    return std::nullopt;
}

}  // namespace sectorama
