#include "diskcopy/disk_copy.h"

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "rescue/map_names.h"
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
    MapRecorder recorder(static_cast<uint64_t>(sectors * kSectorBytes));
    TransferConfig config = diskCopyConfig();
    config.map = &recorder;
    run.transfer =
        runTransfer(config, planTransfer(sectors), *read.handle, *written.handle, view, messages);
    // Opened, so resolved: the map is named after the disk that was read.
    const std::string mapPath = !map.path.empty()
                                    ? map.path
                                    : diskMapPath(platform.rescueMapFolder(), source->model,
                                                  source->medium, DiskRun::Copy, origin.startTime);
    writeRunMaps(platform, view, recorder, origin, {mapPath});
    endRun(view);
    reportTransferErrors(*run.transfer, true, messages);
    return run;
}

}  // namespace sectorama
