#include "imaging/image_records.h"

#include <cerrno>

#include "rescue/image_checksum.h"
#include "rescue/map_names.h"

namespace sectorama {

namespace {

void writeChecksum(Platform& platform, OperationView& view, const std::string& imagePath,
                   Sha256& hash, const TransferResult& result) {
    const bool whole = result.hashedBytes && *result.hashedBytes == result.bytesWritten &&
                       result.blocksNotWritten == 0;
    const std::optional<Sha256Digest> digest = whole ? hash.finish() : std::nullopt;
    if (digest) {
        if (const auto problem = writeImageChecksum(platform, imagePath, *digest))
            view.log("The checksum file could not be written: " + *problem);
        return;
    }
    const std::string stale = checksumPathOf(imagePath);
    const OsError removed = platform.removeFile(stale);
    if (removed.code != 0 && removed.code != ENOENT)
        view.log("The checksum file of an older image could not be removed: " + stale);
}

}  // namespace

void writeImageRecords(Platform& platform, OperationView& view, const std::string& imagePath,
                       const MapRecorder& map, Sha256& hash, const TransferResult& result,
                       const MapRequest& request) {
    writeRunMaps(platform, view, map, request.origin, {imageMapPath(imagePath), request.path});
    writeChecksum(platform, view, imagePath, hash, result);
}

}  // namespace sectorama
