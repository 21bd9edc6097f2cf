// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_structures.h"

#include <algorithm>

namespace sectorama {

namespace {

int64_t totalOf(const std::vector<ByteRange>& ranges) {
    int64_t sum = 0;
    for (const ByteRange& r : ranges) sum += r.size();
    return sum;
}

std::string mftMeaning(const MftLocation& mft, const NtfsScan& scan) {
    const auto system = static_cast<std::size_t>(
        std::count_if(scan.unreadableRecords.begin(), scan.unreadableRecords.end(),
                      [](uint64_t r) { return r < kFirstUserRecord; }));
    std::string text = std::to_string(scan.unreadableRecords.size() - system) +
                       " records of files and folders unreadable (listed as entries), " +
                       std::to_string(scan.unusedUnreadable.size()) + " unused records, " +
                       std::to_string(system) + " records of the file system's own files";
    if (mft.fromMirror) text += "; the MFT was found through the mirror's copy of its first record";
    return text;
}

}  // namespace

int64_t unreadableFreeBytes(const NtfsContext& c, const std::vector<DataRun>& bitmapRuns,
                            int64_t bitmapBytes) {
    const NtfsStream bitmap{bitmapRuns, c.clusterBytes(), bitmapBytes};
    const int64_t cluster = c.clusterBytes();
    // Clusters past the volume's real end are no one's free space, whatever the boot sector says.
    const int64_t volumeEnd =
        std::min(static_cast<int64_t>(c.layout.clusterCount) * cluster, c.volume.size());
    int64_t free = 0;
    std::vector<uint8_t> bits;
    for (const ByteRange& bad : c.unreadable.within(0, volumeEnd)) {
        const int64_t first = bad.begin / cluster;
        const int64_t end = (bad.end + cluster - 1) / cluster;
        const int64_t byteBegin = first / 8;
        const int64_t byteEnd = std::min((end + 7) / 8, bitmapBytes);
        if (byteEnd <= byteBegin) continue;
        bits.resize(static_cast<std::size_t>(byteEnd - byteBegin));
        // Bits read from unreadable sectors of $Bitmap itself say nothing: those clusters count as
        // used.
        if (!readTrusted(c.volume, bitmap, byteBegin, bits, c.unreadable, 0xFF)) continue;
        for (int64_t k = first; k < end && k / 8 < byteEnd; ++k) {
            const uint8_t byte = bits[static_cast<std::size_t>(k / 8 - byteBegin)];
            if ((byte >> (k % 8) & 1) != 0) continue;
            free += std::min(bad.end, (k + 1) * cluster) - std::max(bad.begin, k * cluster);
        }
    }
    return free;
}

std::vector<StructureDamage> ntfsStructures(const NtfsContext& c, const MftLocation& mft,
                                            const NtfsScan& scan) {
    std::vector<StructureDamage> out;
    const auto add = [&out](std::string name, int64_t bytes, std::string meaning) {
        if (bytes > 0) out.push_back({std::move(name), bytes, std::move(meaning)});
    };
    const int64_t sector = c.layout.bytesPerSector;
    const int64_t backup = static_cast<int64_t>(c.layout.totalSectors) * sector;
    add("boot sector", totalOf(c.unreadable.within(0, sector)),
        "the volume cannot be mounted until its boot sector is restored from the backup copy at "
        "its end");
    add("boot sector", totalOf(c.unreadable.within(backup, backup + sector)),
        "the backup copy of the boot sector is lost: the volume mounts, but has no spare copy");
    add("MFT", totalOf(unreadableOnVolume(mft.stream.runs, c.clusterBytes(), c.unreadable)),
        mftMeaning(mft, scan));
    add("$MFTMirr", totalOf(unreadableOnVolume(scan.mirrorRuns, c.clusterBytes(), c.unreadable)),
        "the copy of the first MFT records is damaged: nothing is lost, but chkdsk should rewrite "
        "it");
    add("$LogFile", totalOf(unreadableOnVolume(scan.logFileRuns, c.clusterBytes(), c.unreadable)),
        "the journal cannot be replayed; mount read-only or run chkdsk after imaging");
    add("$Bitmap", totalOf(unreadableOnVolume(scan.bitmapRuns, c.clusterBytes(), c.unreadable)),
        "the map of used clusters is damaged: run chkdsk before anything is written to the volume, "
        "or new files may overwrite old ones");
    add("free space", unreadableFreeBytes(c, scan.bitmapRuns, scan.bitmapBytes),
        "no file is lost: these clusters are not in use");
    return out;
}

}  // namespace sectorama
