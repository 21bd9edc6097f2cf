#include "imaging/resize_ntfs.h"

#include <array>
#include <cstdint>
#include <string>

#include "device/device_in_use.h"
#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "fsanalysis/cluster_analysis.h"
#include "imaging/operation_run.h"
#include "imaging/text_count.h"
#include "imaging/transfer_engine.h"
#include "system/exit_windows.h"

namespace sectorama {

namespace {

constexpr std::size_t kTotalSectorsField = 40;

bool openInto(Platform& platform, Messages& messages, HandlePtr& field, const DeviceIdentity& volume, OpenMode mode) {
    closeField(field);
    OpenResult opened = openDevice(platform, volume, mode);
    if (!opened.ok()) {
        messages.show(openFailureText(opened, kErrorOpeningDrive), MsgIcon::Error);
        return false;
    }
    field = std::move(opened.handle);
    return true;
}

}  // namespace

bool resizeNTFS(Platform& platform, Messages& messages, OperationView& log, HandlePtr& mainVolumeHandle,
                std::string_view txtbewaar, std::string_view drvDrive2, const DeviceIdentity& volume) {
    const int64_t newSize = countFromText(txtbewaar);
    const std::string drive = driveOf(drvDrive2);
    if (!openInto(platform, messages, mainVolumeHandle, volume, OpenMode::modeRead)) return false;
    log.log("File system resize for" + drive + " requested ...");
    log.log("Opened_Disk_Handle for Drive " + drive + " = Success ...");
    std::array<uint8_t, kSectorBytes> sector{};
    const std::size_t arrived = mainVolumeHandle->read(sector);
    closeField(mainVolumeHandle);
    if (arrived == sector.size()) {
        log.log("FS needs to be resized to:" + std::to_string(newSize) + " sectors");
        for (std::size_t i = 0; i < 8; ++i) {
            sector[kTotalSectorsField + i] = static_cast<uint8_t>(static_cast<uint64_t>(newSize) >> (8 * i));
        }
        if (!openInto(platform, messages, mainVolumeHandle, volume, OpenMode::modeWrite)) return false;
        if (!mayWrite(platform, messages, *mainVolumeHandle, volume, drive)) {
            closeField(mainVolumeHandle);
            return false;
        }
        const std::size_t written = mainVolumeHandle->write(sector);
        closeField(mainVolumeHandle);
        // The volume then still holds the smaller, consistent file system; say so and go on.
        if (written != sector.size()) messages.show(kWriteErrorsBox, MsgIcon::Error);
    } else {
        messages.show(kErrorReadingDrive, MsgIcon::Error);
    }
    messages.show(kRebootText, MsgIcon::Information, kRebootTitle);
    return clsExitWindows(platform).ExitWindows(2);
}

}  // namespace sectorama
