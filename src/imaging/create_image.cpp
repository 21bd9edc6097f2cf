// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/create_image.h"

#include "damage/run_damage.h"
#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "imaging/image_records.h"
#include "imaging/image_replacement.h"
#include "rescue/map_file.h"
#include "rescue/map_identity.h"
#include "rescue/map_parse.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// S comes from the volume's boot sector, which may be damaged: a count beyond the volume would
// only image 0xF6 filler past its end, possibly without end. It is cut to the volume.
int64_t sectorsWithinVolume(int64_t sectors, DeviceHandle& volume, OperationView& view) {
    const std::optional<uint64_t> bytes = volume.size();
    if (!bytes) return sectors;
    const int64_t volumeSectors = static_cast<int64_t>(*bytes / kSectorBytes);
    if (sectors <= volumeSectors) return sectors;
    view.log("Sectors to image cut to the drive's size: " + std::to_string(volumeSectors) +
             " (stated: " + std::to_string(sectors) + ")");
    return volumeSectors;
}

// What an earlier run's map (of a run that is carried on) gives: the map, or nullopt with the
// reason shown when it is no map of this source over this extent.
std::optional<RescueMap> earlierMap(Messages& messages, const std::string& mapText,
                                    const std::string& source, uint64_t bytes) {
    const MapParse parsed = parseRescueMap(mapText);
    std::optional<std::string> refusal;
    if (!parsed.map) {
        refusal = "its rescue map cannot be read: " + parsed.message();
    } else {
        const uint64_t extent = parsed.map->areas.empty() ? 0 : parsed.map->areas.back().endBytes();
        refusal = resumeRefusal(mapText, source, "", bytes, extent);
    }
    if (!refusal) return parsed.map;
    messages.show("The interrupted image cannot be carried on: " + *refusal + ".", MsgIcon::Error);
    return std::nullopt;
}

// A run that did not finish leaves an older image of the same name as it was, and says where the
// partial image is and how to carry on from it.
void keepOlderImage(Platform& platform, OperationView& view, const MapRecorder& map,
                    const MapRequest& request, ImageReplacement& replacement,
                    const ImageCreationPlan& plan) {
    replacement.keepOlderImage();
    writeRunMaps(platform, view, map, request.origin, {replacement.partialMapPath(), request.path});
    view.log("The image was not finished: " + plan.imagePath + " is kept as it was.");
    view.log("The partial image is " + replacement.partialPath() + ", with its rescue map " +
             replacement.partialMapPath() + ".");
    view.log("To carry on from where it stopped: sectorama-cli image create " + plan.drive + " " +
             plan.imagePath + " --resume");
}

// The image's records are written first and an older image's removed; then the image takes its
// place and its records theirs. nullopt when done, else what stopped it: up to the image's move,
// an older image stays as it was and the new one where the run wrote it, with its map.
std::optional<std::string> putImageInPlace(Platform& platform, OperationView& view,
                                           const MapRecorder& map, Sha256& hash,
                                           const TransferResult& result, MapRequest& request,
                                           ImageReplacement& replacement,
                                           const std::string& imagePath) {
    MapOrigin origin = request.origin;
    origin.target = imagePath;
    ImageRecords records(platform, imagePath);
    std::optional<std::string> problem = records.write(map, origin, hash, result);
    if (!problem) problem = records.removeOlder();
    if (problem) {
        replacement.keepOlderImage();
        problem = *problem + "\r\nThe new image was kept as " + replacement.partialPath() + ".";
    } else {
        problem = replacement.putInPlace();
    }
    if (problem) {
        writeRunMaps(platform, view, map, request.origin, {replacement.partialMapPath()});
        return problem;
    }
    request.origin = origin;
    return records.putInPlace();
}

// The copy, with both ends open: the block loop and the rescue passes, the boot sector copy of a
// complete NTFS image and the closing lines; then the new image takes the destination's place (or
// an older one stays, when the run did not finish), and the error boxes.
OperationRun copyVolume(Platform& platform, Messages& messages, OperationView& view,
                        DeviceHandle& volume, DeviceHandle& image, const ImageCreationPlan& plan,
                        ImageReplacement& replacement, MapRequest request,
                        const std::string& earlierMapText,
                        const std::function<bool()>& bootSectorCopyAfterBlocks) {
    OperationRun run;
    TransferConfig config = imageCreationConfig(
        bootSectorCopyAfterBlocks ? bootSectorCopyAfterBlocks : std::function<bool()>([&plan] {
            return appendsBootSectorCopy(plan);
        }));
    const int64_t sectors = sectorsWithinVolume(sectorsToImage(plan), volume, view);
    const auto bytes = static_cast<uint64_t>(sectors * kSectorBytes);
    const std::optional<DeviceIdentity> identity = platform.identify(volumePath(plan.drive));
    request.origin.source = identity ? mapDeviceText(*identity) : volumePath(plan.drive);
    request.origin.target = replacement.partialPath();
    std::optional<RescueMap> earlier;
    if (request.rescue.resume) {
        earlier = earlierMap(messages, earlierMapText, request.origin.source, bytes);
        if (!earlier) {
            replacement.keepOlderImage();
            run.failed = true;
            return run;
        }
    }
    MapRecorder map = earlier ? MapRecorder(bytes, *earlier) : MapRecorder(bytes);
    // From the start, the map says which file is this run's partial image, and what it holds.
    writeRunMaps(platform, view, map, request.origin, {replacement.partialMapPath()});
    config.saveMap = [&](const RescueMap& saved) {
        writeRescueMapFile(platform, replacement.partialMapPath(), saved, request.origin);
    };
    config.resumed = earlier.has_value();
    config.rescue.scrape = request.rescue.scrape;
    config.rescue.retries = request.rescue.retries;
    Sha256 hash;
    config.map = &map;
    config.hash = &hash;
    config.hashed = HashedBytes::Written;
    run.transfer = runTransfer(config, planTransfer(sectors), volume, image, view, messages);
    // Before the boxes, which wait for the user.
    run.failed = !run.transfer->failure.empty();
    const bool finished = !run.transfer->aborted && run.transfer->blocksNotWritten == 0 &&
                          run.transfer->failure.empty();
    if (!finished && replacement.keepsAnOlderImage()) {
        keepOlderImage(platform, view, map, request, replacement, plan);
    } else if (const auto problem = putImageInPlace(platform, view, map, hash, *run.transfer,
                                                    request, replacement, plan.imagePath)) {
        run.failed = true;
        messages.show(*problem, MsgIcon::Error);
    } else {
        writeRunMaps(platform, view, map, request.origin, {request.path});
        if (run.transfer->foundUnreadable()) {
            const int64_t whole = plan.sizes ? plan.sizes->completeSectors * kSectorBytes : 0;
            run.damage = imageRunDamage(platform, map.map(), plan.drive, plan.imagePath, whole);
            logDamage(view, run.damage);
        }
    }
    reportTransferErrors(*run.transfer, true, messages);
    return run;
}

}  // namespace

OperationRun createImage(Platform& platform, Messages& messages, OperationView& view,
                         const ImageCreationPlan& plan, const MapRequest& map,
                         const std::function<bool()>& bootSectorCopyAfterBlocks) {
    OperationRun run;
    MapRequest request = map;
    request.origin.startTime = runStartTime();
    // Before anything is opened, so that a refused run leaves no file behind.
    if (!imageHasSectors(messages, plan)) return run;
    view.status("Open Drive ... ");
    view.pump();
    view.setProgress(0);
    view.setRunning(true);
    const std::string drive = plan.drive;
    const OperationOpen source =
        openForOperation(platform, messages, view, volumePath(drive), drive, OpenMode::modeRead);
    if (source.outcome != OpenOutcome::Opened) {
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    const std::string file = plan.imagePath;
    ImageReplacement replacement(platform, file);
    view.log("Opening image file: " + file + " ...");
    if (!file.empty()) {
        std::string earlierMapText;
        const OpenResult image =
            request.rescue.resume ? replacement.openToResume(earlierMapText) : replacement.open();
        if (image.ok()) {
            run = copyVolume(platform, messages, view, *source.handle, *image.handle, plan,
                             replacement, request, earlierMapText, bootSectorCopyAfterBlocks);
        } else {
            messages.show(openFailureText(image, kErrorOpeningFile), MsgIcon::Error);
        }
    }
    source.handle->close();
    endRun(view);
    return run;
}

}  // namespace sectorama
