// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of the volume a report reads, opened read-only through the platform: an image file,
// a drive ("c:"), or the part of a disk from an offset on (a partition by where it starts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "damage/damage_report.h"
#include "damage/memory_volume_bytes.h"
#include "platform/platform.h"

namespace sectorama {

// Reads from an open handle, `base` bytes into it, `size` bytes long; closes it when destroyed.
class HandleVolumeBytes : public VolumeBytes {
  public:
    HandleVolumeBytes(HandlePtr handle, int64_t base, int64_t size);
    ~HandleVolumeBytes() override;
    HandleVolumeBytes(const HandleVolumeBytes&) = delete;
    HandleVolumeBytes& operator=(const HandleVolumeBytes&) = delete;
    int64_t size() const override { return size_; }
    bool read(int64_t offset, std::span<uint8_t> out) override;

  private:
    HandlePtr handle_;
    int64_t base_;
    int64_t size_;
};

struct OpenedVolume {
    std::unique_ptr<VolumeBytes> volume;
    int64_t offset = 0;   // where the volume starts in what its rescue map covers
    std::string problem;  // why it could not be opened
};

OpenedVolume openImageVolume(Platform& platform, const std::string& path);
// `drive`: "c:".
OpenedVolume openDriveVolume(Platform& platform, const std::string& drive);
// Disk `diskNumber` ("1") from byte offsetBytes on.
OpenedVolume openDiskVolume(Platform& platform, const std::string& diskNumber, int64_t offsetBytes);

}  // namespace sectorama
