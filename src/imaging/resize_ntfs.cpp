// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/resize_ntfs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "device/device_in_use.h"
#include "device/open_for_operation.h"
#include "fsanalysis/cluster_analysis.h"
#include "platform/volume/ntfs_volume.h"
#include "platform/volume/sector_units.h"
#include "system/exit_windows.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

namespace {

constexpr std::size_t kTotalSectorsField = 40;
constexpr std::size_t kLargestSector = 4096;

// The volume opened in mode, or nothing (with the message).
HandlePtr openVolume(Platform& platform, Messages& messages, const DeviceIdentity& volume,
                     OpenMode mode) {
    OpenResult opened = openDevice(platform, volume, mode);
    if (!opened.ok()) {
        messages.show(openFailureText(opened, kErrorOpeningDrive), MsgIcon::Error);
        return nullptr;
    }
    return std::move(opened.handle);
}

// The volume opened for writing, or nothing (with the message): it could not be opened, or it is
// in use.
HandlePtr openForWriting(Platform& platform, Messages& messages, const DeviceIdentity& volume,
                         std::string_view drive) {
    HandlePtr handle = openVolume(platform, messages, volume, OpenMode::modeWrite);
    if (handle && !mayWrite(platform, messages, *handle, volume, drive)) handle.reset();
    return handle;
}

// ntfsresize sizes a file system in whole clusters; NTFS itself does not, and the size that fills
// the partition is what it gets. The field gets that size (in the volume's own sectors), and the
// sector after it a copy of the boot sector, as NTFS keeps it. False (with the message) when this
// could not be written.
bool writeSizeAndBackup(Platform& platform, Messages& messages, const DeviceIdentity& volume,
                        std::string_view drive, uint64_t volumeSectors) {
    std::array<uint8_t, kLargestSector> boot{};
    std::size_t arrived = 0;
    std::optional<uint64_t> volumeBytes;
    {
        const HandlePtr reading = openVolume(platform, messages, volume, OpenMode::modeRead);
        if (!reading) return false;
        arrived = reading->read(boot);
        volumeBytes = reading->size();
    }
    const auto ntfs = ntfsLayout(boot);
    if (!ntfs || arrived < ntfs->bytesPerSector) {
        messages.show(kErrorReadingDrive, MsgIcon::Error);
        return false;
    }
    const std::size_t sectorBytes = ntfs->bytesPerSector;
    for (std::size_t i = 0; i < 8; ++i)
        boot[kTotalSectorsField + i] = static_cast<uint8_t>(volumeSectors >> (8 * i));
    const std::span<const uint8_t> sector(boot.data(), sectorBytes);
    const HandlePtr writing = openForWriting(platform, messages, volume, drive);
    if (!writing) return false;
    bool written = writing->seek(0) && writing->write(sector) == sectorBytes;
    if (volumeBytes && *volumeBytes >= (volumeSectors + 1) * sectorBytes) {
        written = written && writing->seek(volumeSectors * sectorBytes) &&
                  writing->write(sector) == sectorBytes;
    }
    written = writing->flush() && written;
    writing->close();
    if (!written) messages.show(kWriteErrorsBox, MsgIcon::Error);
    return written;
}

// Grows the restored file system (its boot sector: `restored`) to newSize 512-byte sectors.
ResizeOutcome enlarge(Platform& platform, Messages& messages, const DeviceIdentity& volume,
                      std::string_view drive, std::span<const uint8_t> restored, uint64_t newSize) {
    const std::string size = std::to_string(newSize);
    const auto ntfs = ntfsLayout(restored);
    const uint32_t sectorBytes = ntfs ? ntfs->bytesPerSector : kTransferSectorBytes;
    const uint64_t volumeSectors = toVolumeSectors(newSize, static_cast<uint16_t>(sectorBytes));
    // The panel's sizes may no longer describe what was restored: a file system that is not
    // smaller is never "enlarged", which would shrink it.
    if (ntfs && ntfs->totalSectors >= volumeSectors) {
        messages.show("The file system on " + std::string(drive) + " is not smaller than " + size +
                          " sectors; it is left as it is.",
                      MsgIcon::Error);
        return ResizeOutcome::Failed;
    }
    // Nobody else may use the volume while ntfsresize rewrites its structures.
    if (!openForWriting(platform, messages, volume, drive)) return ResizeOutcome::NotOpened;
    // ntfsresize is told the size with the sector after the file system, where the backup boot
    // sector goes, as a partition holds it.
    const NtfsEnlargement grown = platform.enlargeNtfs(volume, (volumeSectors + 1) * sectorBytes);
    if (!grown.done) {
        messages.show("The file system on " + std::string(drive) + " could not be enlarged to " +
                          size + " sectors:\r\n" + grown.problem +
                          "\r\nIt keeps the size of the image.",
                      MsgIcon::Error);
        return ResizeOutcome::Failed;
    }
    return writeSizeAndBackup(platform, messages, volume, drive, volumeSectors)
               ? ResizeOutcome::Enlarged
               : ResizeOutcome::Failed;
}

}  // namespace

ResizeOutcome resizeNtfs(Platform& platform, Messages& messages, OperationView& log,
                         int64_t newSizeSectors, std::string_view drive,
                         const DeviceIdentity& volume) {
    std::array<uint8_t, kSectorBytes> sector{};
    std::size_t arrived = 0;
    {
        const HandlePtr reading = openVolume(platform, messages, volume, OpenMode::modeRead);
        if (!reading) return ResizeOutcome::NotOpened;
        log.log("File system resize for" + std::string(drive) + " requested ...");
        log.log("Opened_Disk_Handle for Drive " + std::string(drive) + " = Success ...");
        arrived = reading->read(sector);
    }
    if (arrived != sector.size()) {
        // Nothing can be done on the volume; the restart, as ever, is the front end's to ask for.
        messages.show(kErrorReadingDrive, MsgIcon::Error);
        messages.show(kRebootMessage, MsgIcon::Information, kRebootTitle);
        return ResizeOutcome::RestartRequested;
    }
    log.log("FS needs to be resized to:" + std::to_string(newSizeSectors) + " sectors");
    const ResizeOutcome outcome =
        enlarge(platform, messages, volume, drive, sector,
                static_cast<uint64_t>(std::max<int64_t>(newSizeSectors, 0)));
    if (outcome == ResizeOutcome::Enlarged) {
        log.log("File system enlarged to " + std::to_string(newSizeSectors) +
                " sectors; no restart is needed.");
    }
    return outcome;
}

}  // namespace sectorama
