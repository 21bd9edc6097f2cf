// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "damage/run_damage.h"
#include "device/device_in_use.h"
#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "device/volume_lock.h"
#include "rescue/map_file.h"
#include "rescue/map_identity.h"
#include "rescue/map_names.h"
#include "rescue/run_map.h"
#include "surface/surface_run.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// The writing side of a read/write test. When the reading handle holds the disk's exclusive lock,
// this run owns the disk already: a second claim would only be refused by the first (an O_EXCL
// open is refused while another one is held), so the writing side shares that lock.
OperationOpen openWritingSide(Platform& platform, Messages& messages, OperationView& view,
                              const DeviceIdentity& disk, const std::string& shownName,
                              bool readingSideLocked) {
    if (!readingSideLocked)
        return openForOperation(platform, messages, view, disk, shownName, OpenMode::modeWrite);
    OpenResult opened = openDevice(platform, disk, OpenMode::modeWrite);
    if (!opened.ok()) {
        messages.show(openFailureText(opened, kErrorOpeningDrive), MsgIcon::Error);
        return {OpenOutcome::Failed, nullptr};
    }
    view.log("Opened_Disk_Handle for Drive " + shownName + " = Success ...");
    view.status("Try locking drive for exclusive access ... ");
    view.pump();
    logLockOutcome(view, true);
    const std::string refusal = writeRefusal(platform, disk, shownName, true);
    if (refusal.empty()) return {OpenOutcome::Opened, std::move(opened.handle), true};
    opened.handle->close();
    messages.show(refusal, MsgIcon::Error);
    return {OpenOutcome::Refused, nullptr};
}

// A run that could not open what it needs: the window closes after a failed open; a refused
// writing side leaves it open and idle.
SurfaceRun notStarted(OperationView& view, OpenOutcome outcome) {
    SurfaceRun run;
    run.failed = true;
    view.setRunning(false);
    if (outcome == OpenOutcome::Failed) {
        run.end = RunEnd::CloseWindow;
    } else {
        view.status("Ready.");
    }
    return run;
}

}  // namespace

SurfaceRun fullTest(Platform& platform, Messages& messages, OperationView& view,
                    const SurfaceTestSettings& settings, int64_t diskSectors) {
    view.setProgress(0);
    view.setRunning(true);
    view.status("Trying to open source drive ... ");
    const std::string path = diskPath(settings.diskNumber);
    const std::optional<DeviceIdentity> disk = resolveForOperation(platform, messages, path);
    if (!disk) return notStarted(view, OpenOutcome::Failed);
    OperationOpen reading =
        openForOperation(platform, messages, view, *disk, path, OpenMode::modeRead);
    if (reading.outcome != OpenOutcome::Opened) return notStarted(view, reading.outcome);
    OperationOpen writing;
    if (settings.readWrite) {
        view.status("Trying to open destination (=source) drive ... ");
        writing = openWritingSide(platform, messages, view, *disk, path, reading.locked);
        if (writing.outcome != OpenOutcome::Opened) {
            reading.handle->close();
            return notStarted(view, writing.outcome);
        }
    }

    SurfaceRun run;
    DeviceHandle& target = settings.readWrite ? *writing.handle : *reading.handle;
    MapOrigin origin = settings.mapOrigin;
    origin.startTime = runStartTime();
    origin.source = mapDeviceText(*disk);
    MapRecorder recorder(static_cast<uint64_t>(std::max<int64_t>(diskSectors, 0) * kSectorBytes));
    TransferConfig config = fullSurfaceTestConfig(settings.readWrite, settings.blockSectors);
    config.map = &recorder;
    config.rescue.scrape = settings.scrape;
    config.rescue.retries = settings.retries;
    // Which sectors could not be read, for a retry with ddrescue: named after the disk tested, and
    // saved as the test goes.
    const std::string mapPath = diskMapPath(platform.rescueMapFolder(), disk->model, disk->medium,
                                            DiskRun::SurfaceTest, origin.startTime);
    if (!mapPath.empty()) {
        config.saveMap = [&](const RescueMap& saved) {
            writeRescueMapFile(platform, mapPath, saved, origin);
        };
    }
    run.full = runTransfer(config, planTransfer(diskSectors, settings.blockSectors),
                           *reading.handle, target, view, messages);
    writeRunMaps(platform, view, recorder, origin, {mapPath});
    if (run.full->firstBlockEmpty) {
        messages.show(kCannotReadDisk, MsgIcon::Error);
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    if (run.full->foundUnreadable()) {
        run.damage = diskRunDamage(platform, recorder.map(), settings.diskNumber);
        logDamage(view, run.damage);
    }
    view.setRunning(false);
    view.status("Ready.");
    // An aborted run shows its read count in the log only; lost writes are always reported.
    reportTransferErrors(*run.full, !view.abortRequested(), messages);
    return run;
}

}  // namespace sectorama
