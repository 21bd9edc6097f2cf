// SPDX-License-Identifier: GPL-3.0-or-later
// The restore's target: the destination volume with its boot sectors held back. Sector 0 gets the
// restore marker before anything else; the image's boot sector, and an NTFS image's backup of it,
// are kept aside as the copy writes them, and written only after the copy's closing flush. A
// restore that stops anywhere on the way (an abort, a crash, a power cut) so leaves a volume that
// nothing mounts and that the program recognises, instead of one that looks whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/device_handle.h"
#include "platform/volume/restore_marker.h"

namespace sectorama {

// What became of the held sectors after the copy.
struct HeldBootSectors {
    bool bootSectorWritten = false;  // false: the copy gave none, or its write failed
    bool backupLost = false;         // the copy gave a backup boot sector that was not written
    int64_t lostWrites = 0;          // held sectors the volume did not take
};

class BootSectorsLast final : public DeviceHandle {
  public:
    // `volume` is the caller's and stays open when the copy closes this handle. backupByte: where
    // an NTFS image's backup boot sector goes, of backupBytes bytes; nullopt for FAT.
    BootSectorsLast(DeviceHandle& volume, std::optional<uint64_t> backupByte, uint32_t backupBytes);

    // Sector 0 becomes the marker (a whole logical sector of the volume). False when it could not
    // be written; then nothing else was.
    bool writeMarker(const RestoreMarker& marker);
    // After the copy: the backup boot sector and a flush, then the boot sector and a flush.
    HeldBootSectors writeHeld();

    // DeviceHandle: writes and reads reach the volume at this handle's own position, except that
    // the bytes of the held sectors are kept aside (and reported as written).
    std::size_t read(std::span<uint8_t> buf) override;
    std::size_t write(std::span<const uint8_t> buf) override;
    bool seek(uint64_t byteOffset) override;
    bool seekOnlySetsPosition() const override { return volume_.seekOnlySetsPosition(); }
    bool flush() override { return volume_.flush(); }
    uint32_t logicalSectorBytes() override { return volume_.logicalSectorBytes(); }
    std::optional<uint64_t> size() override { return volume_.size(); }
    bool lock() override { return volume_.lock(); }
    std::optional<DiskGeometry> geometry() override { return volume_.geometry(); }
    std::optional<VolumeBitmap> volumeBitmap() override { return volume_.volumeBitmap(); }
    bool truncate(uint64_t byteLength) override { return volume_.truncate(byteLength); }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_ && volume_.isOpen(); }
    HandleKind kind() const override { return volume_.kind(); }

  private:
    struct Held {
        uint64_t byteOffset = 0;
        std::vector<uint8_t> bytes;
        bool given = false;  // the copy wrote to it
    };

    bool writeThrough(uint64_t byteOffset, std::span<const uint8_t> data);
    bool writeAside(const Held& held);

    DeviceHandle& volume_;
    std::vector<Held> held_;  // by offset: the boot sector first
    uint64_t position_ = 0;
    bool open_ = true;
};

}  // namespace sectorama
