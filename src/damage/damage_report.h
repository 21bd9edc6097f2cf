// SPDX-License-Identifier: GPL-3.0-or-later
// Which files and folders of a FAT or NTFS volume lie on the sectors a rescue map marks as not
// rescued, and what the unreadable sectors in free space and in the file system's own structures
// mean. The walkers read only the file system's structures; the map, not the bytes read, says
// what is unreadable (an image holds 0xF6 filler there, a drive may return anything).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fsanalysis/boot_sector_decoders.h"

namespace sectorama {

// Bytes [begin, end).
struct ByteRange {
    int64_t begin = 0;
    int64_t end = 0;
    int64_t size() const { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

// The volume's unreadable bytes, relative to its first byte: sorted, merged, never empty ranges.
class UnreadableBytes {
  public:
    UnreadableBytes() = default;
    explicit UnreadableBytes(std::vector<ByteRange> ranges);  // sorts and merges
    // True when any byte of [begin, end) is unreadable.
    bool any(int64_t begin, int64_t end) const;
    // The unreadable parts of [begin, end), clipped to it.
    std::vector<ByteRange> within(int64_t begin, int64_t end) const;
    int64_t total() const;
    const std::vector<ByteRange>& ranges() const { return ranges_; }

  private:
    std::vector<ByteRange> ranges_;
};

// The volume's bytes: an image file, a drive, or a partition of a disk by its offset.
class VolumeBytes {
  public:
    virtual ~VolumeBytes() = default;
    virtual int64_t size() const = 0;
    // Fills `out` from `offset`; false when the bytes could not be read (or lie past the end).
    virtual bool read(int64_t offset, std::span<uint8_t> out) = 0;
};

// What of an entry lies on unreadable sectors.
enum class DamagedPart {
    Data,         // the file's (or a folder's FAT cluster chain's) contents
    Entry,        // its FAT directory entry, or its NTFS MFT record
    FolderIndex,  // an NTFS folder's index ($INDEX_ALLOCATION / $INDEX_ROOT)
};

struct DamagedFile {
    std::string path;  // full path from the root, '/'-separated, "/" for the root folder
    bool folder = false;
    DamagedPart part = DamagedPart::Data;
    int64_t unreadableBytes = 0;
    // Data: the unreadable byte ranges within the file's data (offset 0 = its first byte).
    // Entry / FolderIndex: where the unreadable record or index lies on the volume.
    std::vector<ByteRange> offsets;
    std::optional<uint64_t> mftRecord;  // NTFS only
    // A file whose own structures could not be read, so its extent is unknown (e.g. an
    // unreadable MFT record found only by its parent's index): says what is unknown.
    std::string note;
    bool operator==(const DamagedFile&) const = default;
};

// Unreadable sectors in a file-system structure ("boot sector", "FAT", "FAT copy", "root
// folder", "MFT", "$MFTMirr", "$LogFile", "$Bitmap") or in free space ("free space"), with one
// plain sentence on what it means for the rest.
struct StructureDamage {
    std::string structure;
    int64_t unreadableBytes = 0;
    std::string meaning;
    bool operator==(const StructureDamage&) const = default;
};

struct DamageReport {
    std::optional<VolumeKind> kind;  // nullopt when the boot sector named no FAT or NTFS volume
    std::vector<DamagedFile> files;  // sorted by path, then part
    std::vector<StructureDamage> structures;
    // Malformed structures met on the way (a FAT chain's cycle, a runlist past the volume's end,
    // a parent-reference loop, a record claiming an impossible size): one line each.
    std::vector<std::string> problems;
    // Set when the report could not be made at all (no boot sector, unknown file system).
    std::string failure;
};

// Walks a FAT12/16/32 volume.
DamageReport fatDamage(VolumeBytes& volume, const UnreadableBytes& unreadable);
// Walks an NTFS volume.
DamageReport ntfsDamage(VolumeBytes& volume, const UnreadableBytes& unreadable);
// Reads the boot sector and walks the volume with the walker of its kind.
DamageReport damagedFiles(VolumeBytes& volume, const UnreadableBytes& unreadable);

}  // namespace sectorama
