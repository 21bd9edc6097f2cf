// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/disk_list.h"

#include "device/device_paths.h"
#include "device/open_modes.h"

namespace sectorama {

DiskPresence probeDisk(Platform& platform, Messages& messages, int diskNumber) {
    OpenResult opened = openDevice(platform, diskPathUpper(diskNumber), OpenMode::modeQuery);
    if (opened.ok()) {
        opened.handle->close();
        return DiskPresence::Present;
    }
    if (opened.error.notFound()) return DiskPresence::Missing;
    messages.show(
        std::string(kErrorGettingDriveInfo) + "\r\n" + systemErrorText(platform, opened.error.code),
        MsgIcon::Error);
    return DiskPresence::Fatal;
}

EnumerationOutcome listDisks(Platform& platform, Messages& messages,
                             const std::function<void(const std::string&)>& append) {
    for (int n = 0;; ++n) {
        switch (probeDisk(platform, messages, n)) {
            case DiskPresence::Present:
                append(std::to_string(n));
                break;
            case DiskPresence::Missing:
                return EnumerationOutcome::Complete;
            case DiskPresence::Fatal:
                return EnumerationOutcome::Fatal;
        }
    }
}

DiskGeometry getGeometry(Platform& platform, int diskNumber) {
    OpenResult opened = openDevice(platform, diskPathUpper(diskNumber), OpenMode::modeQuery);
    if (!opened.ok()) return {};
    DiskGeometry geometry = opened.handle->geometry().value_or(DiskGeometry{});
    opened.handle->close();
    return geometry;
}

int64_t diskTotalSectors(Platform& platform, int diskNumber) {
    OpenResult opened = openDevice(platform, diskPathUpper(diskNumber), OpenMode::modeQuery);
    if (!opened.ok()) return 0;
    const uint64_t bytes = opened.handle->size().value_or(0);
    opened.handle->close();
    return static_cast<int64_t>(bytes / 512);
}

int64_t totalSectors(const DiskGeometry& geometry) {
    return geometry.cylinders * static_cast<int64_t>(geometry.tracksPerCylinder) *
           static_cast<int64_t>(geometry.sectorsPerTrack);
}

int64_t sizeInBytes(const DiskGeometry& geometry) {
    return totalSectors(geometry) * static_cast<int64_t>(geometry.bytesPerSector);
}

std::string systemErrorText(const Platform& platform, int errorCode) {
    return platform.errorText(errorCode);
}

}  // namespace sectorama
