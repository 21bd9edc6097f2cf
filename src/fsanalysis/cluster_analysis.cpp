// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/cluster_analysis.h"

#include <array>

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "device/open_modes.h"
#include "platform/volume/restore_marker.h"

namespace sectorama {

namespace {

void showError(Messages& messages, const char* text) {
    messages.show(text, MsgIcon::Error);
}

void analyseDiskette(VolumeAnalysis& analysis) {
    analysis.sizes = ImageSizes{kDisketteSectors, kDisketteSectors};
    analysis.captions = ImageOptionCaptions{kDisketteComplete, kDisketteTruncated};
    analysis.map.columns.clear();
    ++analysis.map.redrawn;
}

// Unreadable sectors of the map are no failure: the clusters they describe were counted as used,
// which the warning says.
void noteMapDamage(Platform& platform, Messages& messages, std::string_view drive,
                   const UnreadableMap& unreadable, VolumeAnalysis& analysis) {
    analysis.mapDamage.reset();
    if (!unreadable.any()) return;
    analysis.mapDamage = MapDamage{unreadable, std::nullopt};
    const std::optional<VolumeKind> kind = volumeKindOf(volumeFsName(platform, drive));
    messages.show(mapDamageLine(*analysis.mapDamage, kind), MsgIcon::Warning);
}

// Steps 1-3: bitmap, scan, cluster count. On failure the map and the counts keep the previous
// analysis; only the used-cluster end is forgotten, so that a truncated count made now never
// relies on another volume's use.
bool readAndScanBitmap(Platform& platform, Messages& messages, std::string_view drive,
                       VolumeAnalysis& analysis) {
    OpenResult opened = openDevice(platform, volumePath(drive), OpenMode::modeRead);
    if (!opened.ok()) {
        analysis.usedClustersEnd.reset();
        analysis.mapDamage.reset();
        showError(messages, kErrorOpeningDrive);
        return false;
    }
    const uint64_t totalClusters = platform.totalClusters(drive);
    const auto bitmap = opened.handle->volumeBitmap();
    opened.handle->close();
    const auto record = bitmap ? bitmapRecord(*bitmap, totalClusters) : std::nullopt;
    if (!record) {
        analysis.usedClustersEnd.reset();
        analysis.mapDamage.reset();
        showError(messages, kErrorReadingDriveInformation);
        return false;
    }
    const BitmapScan scan = scanBitmap(*record, analysis.map);
    analysis.usage = scan.usage;
    analysis.usage->clusters = platform.totalClusters(drive);
    analysis.usedClustersEnd = scan.usedClustersEnd;
    noteMapDamage(platform, messages, drive, bitmap->unreadable, analysis);
    return true;
}

// Step 4: the boot sector, read on a fresh open and decoded by the kind the system reports.
bool readAndDecodeBootSector(Platform& platform, Messages& messages, std::string_view drive,
                             VolumeAnalysis& analysis, DetailRows& details,
                             std::string_view decimalPoint) {
    OpenResult opened = openDevice(platform, volumePath(drive), OpenMode::modeRead);
    if (!opened.ok()) {
        showError(messages, kErrorOpeningDrive);
        return false;
    }
    std::array<uint8_t, kBootSectorBytes> sector{};
    const std::size_t got = opened.handle->read(sector);
    opened.handle->close();
    if (got < sector.size()) {
        showError(messages, kErrorReadingDrive);
        details.clear();
        return false;
    }
    details.clear();
    if (readRestoreMarker(sector)) {
        messages.show(interruptedRestoreText(drive), MsgIcon::Error);
        return false;
    }
    if (const std::optional<VolumeKind> kind = volumeKindOf(volumeFsName(platform, drive))) {
        details = decodeBootSector(*kind, sector).details;
        analysis.sizes = imageSizes(*kind, sector, analysis.usedClustersEnd);
        if (analysis.mapDamage) {
            analysis.mapDamage->readableTruncatedSectors =
                imageSizes(*kind, sector, analysis.mapDamage->map.readableUsedEnd).truncatedSectors;
        }
        analysis.captions = imageOptionCaptions(*analysis.sizes, decimalPoint);
    }
    return true;
}

// Steps 5 and 6: the remark from L and the used count, then the kind and the long remark.
void writeRemarkAndKind(Platform& platform, std::string_view drive, VolumeAnalysis& analysis) {
    const ClusterUsage usage = analysis.usage.value_or(ClusterUsage{});
    const uint64_t lastFilled = usage.lastFilledCluster;
    analysis.remark = lastFilled > usage.usedClusters ? kRemarkFragmented : kRemarkNone;
    const std::optional<VolumeKind> kind = volumeKindOf(volumeFsName(platform, drive));
    if (!kind) return;
    analysis.kind = kind;
    if (analysis.remark != kRemarkFragmented) return;
    // NTFS: the long remark only when L lies in the upper half of the volume.
    const bool halfVolumeRule = *kind == VolumeKind::Ntfs;
    const bool upperHalf = 2 * static_cast<unsigned __int128>(lastFilled) > usage.clusters;
    analysis.remark = (!halfVolumeRule || upperHalf) ? kRemarkDefragment : kRemarkNone;
}

}  // namespace

std::string interruptedRestoreText(std::string_view drive) {
    return std::string(drive) + " holds " + kInterruptedRestoreLabel +
           ": a restore onto it stopped before its end, so its file system is incomplete and "
           "nothing mounts it. Restore an image onto it in full.";
}

bool isDisketteDrive(std::string_view drive) {
    return drive == "a:" || drive == "A:";
}

bool analyseVolume(Platform& platform, Messages& messages, std::string_view drive,
                   VolumeAnalysis& analysis, DetailRows& details, std::string_view decimalPoint) {
    if (isDisketteDrive(drive)) {
        analyseDiskette(analysis);
        return true;
    }
    bool ok = readAndScanBitmap(platform, messages, drive, analysis);
    ok = readAndDecodeBootSector(platform, messages, drive, analysis, details, decimalPoint) && ok;
    writeRemarkAndKind(platform, drive, analysis);
    return ok;
}

}  // namespace sectorama
