// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/boot_sectors_last.h"

#include <algorithm>

namespace sectorama {

BootSectorsLast::BootSectorsLast(DeviceHandle& volume, std::optional<uint64_t> backupByte,
                                 uint32_t backupBytes)
    : volume_(volume) {
    // The device writes whole logical sectors, and the marker needs one of its own.
    const std::size_t sectorBytes =
        std::max<std::size_t>(volume.logicalSectorBytes(), kRestoreMarkerBytes);
    held_.push_back({0, std::vector<uint8_t>(sectorBytes, 0)});
    // A backup that would start inside the held sector 0 region is not held at all, so held
    // regions never overlap and stay in offset order. A backupBytes of 0 still holds one byte.
    if (backupByte && *backupByte >= sectorBytes)
        held_.push_back({*backupByte, std::vector<uint8_t>(std::max<std::size_t>(backupBytes, 1))});
}

bool BootSectorsLast::writeMarker(const RestoreMarker& marker) {
    // The marker is zero-padded to the held region's size and written straight to the volume; it
    // does not touch the held copy.
    std::vector<uint8_t> sector(held_.front().bytes.size(), 0);
    const auto bytes = restoreMarkerSector(marker);
    std::copy(bytes.begin(), bytes.end(), sector.begin());
    return writeThrough(0, sector) && volume_.flush();
}

HeldBootSectors BootSectorsLast::writeHeld() {
    HeldBootSectors result;
    // The backup goes first and is written only if the copy gave it. Its failure is counted but
    // does not stop the boot sector write.
    if (held_.size() > 1 && held_.back().given && !(writeAside(held_.back()) && volume_.flush())) {
        result.backupLost = true;
        ++result.lostWrites;
    }
    // When the copy never gave the boot sector, bootSectorWritten stays false and no write is
    // made.
    if (!held_.front().given) return result;
    result.bootSectorWritten = writeAside(held_.front()) && volume_.flush();
    if (!result.bootSectorWritten) ++result.lostWrites;
    return result;
}

std::size_t BootSectorsLast::read(std::span<uint8_t> buf) {
    // The handle seeks on every read because writeThrough moves the volume's own position.
    if (!volume_.seek(position_)) return 0;
    const std::size_t got = volume_.read(buf);
    position_ += got;
    return got;
}

std::size_t BootSectorsLast::write(std::span<const uint8_t> buf) {
    // The write walks the held regions in offset order. Gaps before each region are written
    // through, bytes inside it are copied aside, and the tail is written last. For example, with
    // held regions [0,512) and [1000,1512), a 1200-byte write at 400 keeps 400-512 aside, writes
    // 512-1000, keeps 1000-1512, then writes 1512-1600, and returns 1200.
    const uint64_t start = position_;
    const uint64_t end = start + buf.size();
    uint64_t through = start;  // written up to here
    const auto piece = [&](uint64_t from, uint64_t to) {
        return buf.subspan(static_cast<std::size_t>(from - start),
                           static_cast<std::size_t>(to - from));
    };
    bool failed = false;
    for (Held& held : held_) {
        const uint64_t from = std::max(start, held.byteOffset);
        const uint64_t to = std::min<uint64_t>(end, held.byteOffset + held.bytes.size());
        if (from >= to) continue;
        // A failed gap write stops the walk, so through stays at the last byte actually handled.
        failed = through < from && !writeThrough(through, piece(through, from));
        if (failed) break;
        const auto aside = piece(from, to);
        std::copy(aside.begin(), aside.end(),
                  held.bytes.begin() + static_cast<std::ptrdiff_t>(from - held.byteOffset));
        held.given = true;
        through = to;
    }
    // The tail is written all or nothing; when it fails, the count returned stops at through.
    if (!failed && through < end && writeThrough(through, piece(through, end))) through = end;
    position_ = through;
    return static_cast<std::size_t>(through - start);
}

bool BootSectorsLast::seek(uint64_t byteOffset) {
    // The position is recorded even when the volume's seek fails; the next read or write seeks
    // again.
    position_ = byteOffset;
    return volume_.seek(byteOffset);
}

bool BootSectorsLast::writeThrough(uint64_t byteOffset, std::span<const uint8_t> data) {
    // A short write counts as a failure.
    return volume_.seek(byteOffset) && volume_.write(data) == data.size();
}

bool BootSectorsLast::writeAside(const Held& held) {
    return writeThrough(held.byteOffset, held.bytes);
}

}  // namespace sectorama
