#include "imaging/resize_ntfs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "device/device_in_use.h"
#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "fsanalysis/cluster_analysis.h"
#include "imaging/image_handles.h"
#include "platform/volume/ntfs_volume.h"
#include "platform/volume/sector_units.h"
#include "transfer/text_count.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

namespace {

constexpr std::size_t kTotalSectorsField = 40;
constexpr std::size_t kLargestSector = 4096;

bool openInto(Platform& platform, Messages& messages, HandlePtr& field,
              const DeviceIdentity& volume, OpenMode mode) {
    closeField(field);
    OpenResult opened = openDevice(platform, volume, mode);
    if (!opened.ok()) {
        messages.show(openFailureText(opened, kErrorOpeningDrive), MsgIcon::Error);
        return false;
    }
    field = std::move(opened.handle);
    return true;
}

// Opens the volume for writing, or shows why not: it could not be opened, or it is in use.
bool openForWriting(Platform& platform, Messages& messages, HandlePtr& field,
                    const DeviceIdentity& volume, const std::string& drive) {
    if (!openInto(platform, messages, field, volume, OpenMode::modeWrite)) return false;
    if (mayWrite(platform, messages, *field, volume, drive)) return true;
    closeField(field);
    return false;
}

// ntfsresize sizes a file system in whole clusters; NTFS itself does not, and the volume's former
// size is what it had. The field gets that size (in the volume's own sectors), and the sector
// after it a copy of the boot sector, as NTFS keeps it. False (with the message) when this could
// not be written.
bool writeSizeAndBackup(Platform& platform, Messages& messages, HandlePtr& handle,
                        const DeviceIdentity& volume, const std::string& drive,
                        uint64_t volumeSectors) {
    if (!openInto(platform, messages, handle, volume, OpenMode::modeRead)) return false;
    std::array<uint8_t, kLargestSector> boot{};
    const std::size_t arrived = handle->read(boot);
    const std::optional<uint64_t> volumeBytes = handle->size();
    closeField(handle);
    const auto ntfs = ntfsLayout(boot);
    if (!ntfs || arrived < ntfs->bytesPerSector) {
        messages.show(kErrorReadingDrive, MsgIcon::Error);
        return false;
    }
    const std::size_t sectorBytes = ntfs->bytesPerSector;
    for (std::size_t i = 0; i < 8; ++i)
        boot[kTotalSectorsField + i] = static_cast<uint8_t>(volumeSectors >> (8 * i));
    const std::span<const uint8_t> sector(boot.data(), sectorBytes);
    if (!openForWriting(platform, messages, handle, volume, drive)) return false;
    bool written = handle->seek(0) && handle->write(sector) == sectorBytes;
    if (volumeBytes && *volumeBytes >= (volumeSectors + 1) * sectorBytes) {
        written = written && handle->seek(volumeSectors * sectorBytes) &&
                  handle->write(sector) == sectorBytes;
    }
    written = handle->flush() && written;
    closeField(handle);
    if (!written) messages.show(kWriteErrorsBox, MsgIcon::Error);
    return written;
}

// Grows the restored file system (its boot sector: `restored`) to newSize 512-byte sectors.
ResizeOutcome enlarge(Platform& platform, Messages& messages, HandlePtr& handle,
                      const DeviceIdentity& volume, const std::string& drive,
                      std::span<const uint8_t> restored, uint64_t newSize) {
    const std::string size = std::to_string(newSize);
    const auto ntfs = ntfsLayout(restored);
    const uint32_t sectorBytes = ntfs ? ntfs->bytesPerSector : kTransferSectorBytes;
    const uint64_t volumeSectors = toVolumeSectors(newSize, static_cast<uint16_t>(sectorBytes));
    // The panel's sizes may no longer describe what was restored: a file system that is not
    // smaller is never "enlarged", which would shrink it.
    if (ntfs && ntfs->totalSectors >= volumeSectors) {
        messages.show("The file system on " + drive + " is not smaller than " + size +
                          " sectors; it is left as it is.",
                      MsgIcon::Error);
        return ResizeOutcome::Failed;
    }
    // Nobody else may use the volume while ntfsresize rewrites its structures.
    if (!openForWriting(platform, messages, handle, volume, drive)) return ResizeOutcome::NotOpened;
    closeField(handle);
    // ntfsresize is told the size with the sector after the file system, where the backup boot
    // sector goes, as a partition holds it.
    const NtfsEnlargement grown = platform.enlargeNtfs(volume, (volumeSectors + 1) * sectorBytes);
    if (!grown.done) {
        messages.show("The file system on " + drive + " could not be enlarged to " + size +
                          " sectors:\r\n" + grown.problem + "\r\nIt keeps the size of the image.",
                      MsgIcon::Error);
        return ResizeOutcome::Failed;
    }
    return writeSizeAndBackup(platform, messages, handle, volume, drive, volumeSectors)
               ? ResizeOutcome::Enlarged
               : ResizeOutcome::Failed;
}

}  // namespace

ResizeOutcome resizeNTFS(Platform& platform, Messages& messages, OperationView& log,
                         HandlePtr& mainVolumeHandle, std::string_view txtbewaar,
                         std::string_view drvDrive2, const DeviceIdentity& volume) {
    const int64_t newSize = countFromText(txtbewaar);
    const std::string drive = driveOf(drvDrive2);
    if (!openInto(platform, messages, mainVolumeHandle, volume, OpenMode::modeRead))
        return ResizeOutcome::NotOpened;
    log.log("File system resize for" + drive + " requested ...");
    log.log("Opened_Disk_Handle for Drive " + drive + " = Success ...");
    std::array<uint8_t, kSectorBytes> sector{};
    const std::size_t arrived = mainVolumeHandle->read(sector);
    closeField(mainVolumeHandle);
    if (arrived != sector.size()) {
        // Nothing can be done on the volume; the restart, as ever, is the front end's to ask for.
        messages.show(kErrorReadingDrive, MsgIcon::Error);
        messages.show(kRebootText, MsgIcon::Information, kRebootTitle);
        return ResizeOutcome::RestartRequested;
    }
    log.log("FS needs to be resized to:" + std::to_string(newSize) + " sectors");
    const ResizeOutcome outcome =
        enlarge(platform, messages, mainVolumeHandle, volume, drive, sector,
                static_cast<uint64_t>(std::max<int64_t>(newSize, 0)));
    if (outcome == ResizeOutcome::Enlarged) {
        log.log("File system enlarged to " + std::to_string(newSize) +
                " sectors; no restart is needed.");
    }
    return outcome;
}

}  // namespace sectorama
