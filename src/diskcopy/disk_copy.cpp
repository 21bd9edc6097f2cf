// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskcopy/disk_copy.h"

#include <algorithm>

#include "damage/run_damage.h"
#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "rescue/map_file.h"
#include "rescue/map_identity.h"
#include "rescue/map_names.h"
#include "rescue/map_parse.h"
#include "rescue/small_text_file.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// The panel's checks, repeated on what the run is about to use: the lists stay editable after the
// panel judged them, and a number can name another disk by now.
bool pairStillFits(Messages& messages, const DeviceIdentity& source, const DeviceIdentity& target,
                   int64_t sectors) {
    const char* refusal = source.sameDevice(target)                            ? kCopySameDisk
                          : sectors > static_cast<int64_t>(target.sectorCount) ? kCopyTooLarge
                                                                               : nullptr;
    if (refusal != nullptr) messages.show(refusal, MsgIcon::Error);
    return refusal == nullptr;
}

OperationOpen openDisk(Platform& platform, Messages& messages, OperationView& view,
                       const std::optional<DeviceIdentity>& disk, const std::string& number,
                       const char* status, OpenMode mode) {
    view.status(status);
    if (!disk) {
        messages.show(kErrorOpeningDrive, MsgIcon::Error);
        return {OpenOutcome::Failed, nullptr};
    }
    return openForOperation(platform, messages, view, *disk, diskPath(number), mode);
}

std::optional<DeviceIdentity> fetchedIdentity(const CopySide& side) {
    if (side.facts && side.facts->number == side.number) return side.facts->disk;
    return std::nullopt;
}

// The map a copy of `source` left in the map folder last: its names sort by their time.
std::string latestCopyMap(Platform& platform, const DeviceIdentity& source) {
    const std::string folder = platform.rescueMapFolder();
    const std::string any =
        diskMapPath(folder, source.model, source.medium, DiskRun::Copy, runStartTime());
    const std::size_t cut = any.rfind("-copy-");
    if (folder.empty() || cut == std::string::npos) return {};
    const std::string prefix = any.substr(folder.size() + 1, cut + 6 - folder.size() - 1);
    std::string latest;
    for (const std::string& name : platform.filesIn(folder)) {
        if (name.starts_with(prefix) && name.ends_with(".map")) latest = std::max(latest, name);
    }
    return latest.empty() ? latest : folder + "/" + latest;
}

// The earlier run's map that a copy carries on from, or nullopt with the reason shown.
std::optional<RescueMap> earlierCopyMap(Platform& platform, Messages& messages,
                                        const std::string& path, const MapOrigin& origin,
                                        uint64_t bytes) {
    std::string refusal;
    const TextFileRead read = path.empty() ? TextFileRead{std::nullopt, true, "none was found"}
                                           : readSmallTextFile(platform, path, kLongestMapFile);
    if (read.text) {
        const MapParse parsed = parseRescueMap(*read.text);
        if (!parsed.map) {
            refusal = path + " cannot be read: " + parsed.message();
        } else {
            const uint64_t extent =
                parsed.map->areas.empty() ? 0 : parsed.map->areas.back().endBytes();
            const auto mismatch =
                resumeRefusal(*read.text, origin.source, origin.target, bytes, extent);
            if (!mismatch) return parsed.map;
            refusal = *mismatch;
        }
    } else {
        refusal =
            "the map of the interrupted copy: " + (path.empty() ? "" : path + ": ") + read.problem;
    }
    messages.show("The interrupted copy cannot be carried on: " + refusal + ".", MsgIcon::Error);
    return std::nullopt;
}

}  // namespace

CopyPlan copyPlan(const DiskCopyChoice& choice) {
    return {choice.source.number, choice.destination.number, fetchedIdentity(choice.source),
            fetchedIdentity(choice.destination), choice.source.total.value_or(0)};
}

OperationRun copyDisk(Platform& platform, Messages& messages, OperationView& view,
                      const CopyPlan& plan, const MapRequest& map) {
    OperationRun run;
    MapOrigin origin = map.origin;
    origin.startTime = runStartTime();
    // The lists stay editable while this window is open: a disk is never copied onto itself,
    // whatever they say by now.
    if (plan.sourceNumber == plan.destinationNumber) {
        messages.show(kCopySameDisk, MsgIcon::Error);
        return run;
    }
    // Resolved once: both opens, and everything after them, reach these two disks.
    const std::optional<DeviceIdentity> source =
        plan.source ? plan.source : platform.identify(diskPath(plan.sourceNumber));
    const std::optional<DeviceIdentity> target =
        plan.destination ? plan.destination : platform.identify(diskPath(plan.destinationNumber));
    const int64_t sectors = plan.sectors;
    if (source && target && !pairStillFits(messages, *source, *target, sectors)) return run;
    const auto bytes = static_cast<uint64_t>(sectors * kSectorBytes);
    std::optional<RescueMap> earlier;
    std::string mapPath = map.path;
    if (source && target) {
        origin.source = mapDeviceText(*source);
        origin.target = mapDeviceText(*target);
        if (mapPath.empty()) {
            // Named after the disk that is read.
            mapPath = map.rescue.resume
                          ? latestCopyMap(platform, *source)
                          : diskMapPath(platform.rescueMapFolder(), source->model, source->medium,
                                        DiskRun::Copy, origin.startTime);
        }
        if (map.rescue.resume) {
            earlier = earlierCopyMap(platform, messages, mapPath, origin, bytes);
            if (!earlier) return run;
        }
    }
    view.setProgress(0);
    view.setRunning(true);
    OperationOpen read = openDisk(platform, messages, view, source, plan.sourceNumber,
                                  "Trying to open source drive ... ", OpenMode::modeRead);
    OperationOpen written;
    if (read.outcome == OpenOutcome::Opened) {
        written = openDisk(platform, messages, view, target, plan.destinationNumber,
                           "Trying to open destination drive ... ", OpenMode::modeWrite);
    }
    const OpenOutcome opened = read.outcome == OpenOutcome::Opened ? written.outcome : read.outcome;
    if (opened == OpenOutcome::Refused) {
        if (read.handle) read.handle->close();
        endRun(view);
        return run;
    }
    if (opened == OpenOutcome::Failed) {
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    MapRecorder recorder = earlier ? MapRecorder(bytes, *earlier) : MapRecorder(bytes);
    // From the start, and as the copy goes on: a copy stopped in any way can be carried on.
    writeRunMaps(platform, view, recorder, origin, {mapPath});
    TransferConfig config = diskCopyConfig();
    config.map = &recorder;
    config.resumed = earlier.has_value();
    config.rescue.scrape = map.rescue.scrape;
    config.rescue.retries = map.rescue.retries;
    if (!mapPath.empty()) {
        config.saveMap = [&](const RescueMap& saved) {
            writeRescueMapFile(platform, mapPath, saved, origin);
        };
    }
    run.transfer =
        runTransfer(config, planTransfer(sectors), *read.handle, *written.handle, view, messages);
    writeRunMaps(platform, view, recorder, origin, {mapPath});
    if (run.transfer->foundUnreadable()) {
        // What the copy holds of each volume: read from the disk it wrote.
        run.damage = diskRunDamage(platform, recorder.map(), plan.destinationNumber);
        logDamage(view, run.damage);
    }
    endRun(view);
    reportTransferErrors(*run.transfer, true, messages);
    return run;
}

}  // namespace sectorama
