// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/volume_sources.h"

#include "device/device_paths.h"
#include "device/open_modes.h"

namespace sectorama {

namespace {

// The volume from `offset` on, or why it cannot be read.
OpenedVolume volumeFrom(Platform& platform, OpenResult opened, const std::string& shown,
                        int64_t offset) {
    if (!opened.ok()) {
        std::string why = opened.problem;
        if (why.empty()) why = platform.errorText(opened.error.code);
        return {nullptr, 0, shown + " cannot be opened" + (why.empty() ? "" : ": " + why)};
    }
    const std::optional<uint64_t> size = opened.handle->size();
    if (!size) {
        opened.handle->close();
        return {nullptr, 0, shown + ": its size cannot be read"};
    }
    const auto total = static_cast<int64_t>(*size);
    if (offset < 0 || offset >= total) {
        opened.handle->close();
        return {nullptr, 0,
                shown + " holds " + std::to_string(total) + " bytes: offset " +
                    std::to_string(offset) + " lies past its end"};
    }
    return {std::make_unique<HandleVolumeBytes>(std::move(opened.handle), offset, total - offset),
            offset,
            {}};
}

}  // namespace

HandleVolumeBytes::HandleVolumeBytes(HandlePtr handle, int64_t base, int64_t size)
    : handle_(std::move(handle)), base_(base), size_(size) {}

HandleVolumeBytes::~HandleVolumeBytes() {
    closeField(handle_);
}

bool HandleVolumeBytes::read(int64_t offset, std::span<uint8_t> out) {
    if (offset < 0 || offset > size_ || static_cast<int64_t>(out.size()) > size_ - offset)
        return false;
    if (!handle_->seek(static_cast<uint64_t>(base_ + offset))) return false;
    while (!out.empty()) {
        const std::size_t got = handle_->read(out);
        if (got == 0) return false;
        out = out.subspan(got);
    }
    return true;
}

OpenedVolume openImageVolume(Platform& platform, const std::string& path) {
    return volumeFrom(platform, openImageFile(platform, path, OpenMode::modeRead), path, 0);
}

OpenedVolume openDriveVolume(Platform& platform, const std::string& drive) {
    return volumeFrom(platform, openDevice(platform, volumePath(drive), OpenMode::modeRead), drive,
                      0);
}

OpenedVolume openDiskVolume(Platform& platform, const std::string& diskNumber,
                            int64_t offsetBytes) {
    return volumeFrom(platform, openDevice(platform, diskPath(diskNumber), OpenMode::modeRead),
                      "disk " + diskNumber, offsetBytes);
}

}  // namespace sectorama
