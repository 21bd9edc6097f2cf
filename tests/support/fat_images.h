// SPDX-License-Identifier: GPL-3.0-or-later
// FAT volumes in image files for the damaged-files tests: made by mkfs.vfat and filled with
// mtools (no loop device), read back the same way, and damaged as a rescue leaves an image
// (unreadable sectors as 0xF6) with the rescue map that says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "damage/damage_report.h"

namespace sectorama::test {

// Why these tests cannot run here (mkfs.vfat or mtools missing); empty when they can.
std::string missingFatTools();

// mkfs.vfat -C: a FAT12, FAT16 or FAT32 volume of `kib` KiB, clusterSectors per cluster (0: the
// tool's choice).
bool makeFatImage(const std::filesystem::path& image, int fatBits, int64_t kib,
                  int clusterSectors = 0);
// An mtools command on the image ("mcopy", args...), with the geometry check off.
bool mtools(const std::string& tool, const std::filesystem::path& image,
            std::vector<std::string> args);
// Copies every entry of a host folder into the image's root, recursively.
bool copyTreeIn(const std::filesystem::path& image, const std::filesystem::path& tree,
                const std::string& into = "::/");
// The image's files as mtools reads them: "/dir/name" -> contents (folders not listed).
std::map<std::string, std::string> filesOf(const std::filesystem::path& image);
// The clusters of a file or folder ("::/dir/a.txt") as mshowfat gives them, in chain order.
std::vector<uint64_t> clustersOf(const std::filesystem::path& image, const std::string& path);

// Where the volume keeps what, from its boot sector.
struct FatFacts {
    int64_t sectorBytes = 512;
    int64_t clusterBytes = 0;
    int64_t fatStart = 0;
    int64_t fatBytes = 0;
    int fatCount = 2;
    int64_t dataStart = 0;
    int64_t bytes = 0;
    int entryBits = 16;
    int64_t clusterOffset(uint64_t cluster) const {
        return dataStart + static_cast<int64_t>(cluster - 2) * clusterBytes;
    }
};
FatFacts fatFacts(const std::filesystem::path& image, int entryBits);

// A map in GNU ddrescue's format of a source of `bytes` bytes whose `bad` ranges are bad sectors.
std::string ddrescueMap(int64_t bytes, std::vector<sectorama::ByteRange> bad);
// Overwrites the ranges with 0xF6, as a rescue fills what it could not read.
void fillUnreadable(const std::filesystem::path& image,
                    const std::vector<sectorama::ByteRange>& bad);
// Writes `text` to a new file.
void writeText(const std::filesystem::path& file, const std::string& text);

}  // namespace sectorama::test
