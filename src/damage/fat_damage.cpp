// SPDX-License-Identifier: GPL-3.0-or-later
// The FAT walker: the folder tree from the root, each entry's cluster chain against the
// unreadable bytes, then what is left of them in free space and the file system's structures.
#include <algorithm>
#include <string>
#include <utility>

#include "damage/boot_sector_copy.h"
#include "damage/damage_report.h"
#include "damage/damage_text.h"
#include "damage/fat_chains.h"
#include "damage/fat_directory.h"
#include "damage/fat_geometry.h"
#include "damage/fat_table.h"
#include "damage/volume_reads.h"

namespace sectorama {

namespace {

constexpr const char* kLostEntries =
    "the entries in these bytes are unreadable: the files and folders they listed are unknown "
    "and missing from this report";
// A damaged volume can hold millions of malformed entries; past this many the rest are counted.
constexpr std::size_t kMostProblems = 1000;

std::string childPath(const std::string& folder, const std::string& name) {
    return (folder == "/" ? folder : folder + "/") + name;
}

void addRange(std::vector<ByteRange>& ranges, ByteRange r) {
    if (r.end <= r.begin) return;
    if (!ranges.empty() && ranges.back().end == r.begin) {
        ranges.back().end = r.end;
    } else {
        ranges.push_back(r);
    }
}

int64_t sizeOf(const std::vector<ByteRange>& ranges) {
    int64_t sum = 0;
    for (const ByteRange& r : ranges) sum += r.size();
    return sum;
}

class FatWalk {
  public:
    FatWalk(VolumeBytes& volume, UnreadableBytes bad, const FatGeometry& g, DamageReport& report)
        : volume_(volume),
          bad_(std::move(bad)),
          g_(g),
          report_(report),
          table_(volume, bad_, g, report.structures),
          chains_(table_, g.endCluster) {}

    void run() {
        if (g_.fat32) {
            folders_.push_back({"/", g_.rootCluster});
        } else {
            FatDirectoryParser parser(false);
            readRange(parser, g_.rootStart, g_.rootStart + g_.rootBytes);
            folderDone("/", parser, {});
        }
        while (!folders_.empty()) {
            auto [path, cluster] = std::move(folders_.back());
            folders_.pop_back();
            walkFolder(path, cluster);
        }
        leftOver();
        if (hiddenProblems_ > 0)
            report_.problems.push_back("and " + std::to_string(hiddenProblems_) +
                                       " more problems like these");
        std::sort(report_.files.begin(), report_.files.end(),
                  [](const DamagedFile& a, const DamagedFile& b) {
                      return std::tie(a.path, a.part) < std::tie(b.path, b.part);
                  });
    }

  private:
    void problem(std::string text) {
        if (report_.problems.size() < kMostProblems) {
            report_.problems.push_back(std::move(text));
        } else {
            ++hiddenProblems_;
        }
    }

    // Feeds volume bytes [begin, end) to a folder's parser in large reads.
    void readRange(FatDirectoryParser& parser, int64_t begin, int64_t end) {
        for (int64_t at = begin; at < end; at += kLargestRead) {
            buffer_.resize(static_cast<std::size_t>(std::min(kLargestRead, end - at)));
            const std::vector<ByteRange> badHere =
                readAround(volume_, bad_, at, buffer_, g_.sectorBytes);
            parser.feed(at, buffer_, badHere);
        }
    }

    void walkFolder(const std::string& path, uint64_t first) {
        const Chain chain = chains_.follow(first);
        if (chain.clusters == 0) {
            problem(path + ": the folder starts at cluster " + std::to_string(first) +
                    (chain.end == Chain::OutOfRange
                         ? ", outside the volume's data area: its contents are unknown"
                         : ", which an entry met earlier already uses (a folder loop or a "
                           "cross-link): its contents are not read again"));
            return;
        }
        if (chain.end != Chain::Ended && chain.end != Chain::Unknown)
            problem(path + ": " + chainEndText(chain));
        FatDirectoryParser parser(g_.fat32);
        for (const ClusterRun& run : chain.runs)
            readRange(parser, g_.clusterOffset(run.first), g_.clusterOffset(run.first + run.count));
        std::string note;
        if (chain.end == Chain::Unknown)
            note = chainEndText(chain) + ": its entries past byte " +
                   std::to_string(static_cast<int64_t>(chain.clusters) * g_.clusterBytes) +
                   " are unknown";
        folderDone(path, parser, note);
    }

    // Reports a folder's unreadable entries, then takes its own entries.
    void folderDone(const std::string& path, FatDirectoryParser& parser, std::string note) {
        const std::vector<ByteRange>& lost = parser.unreadable();
        if (!lost.empty() && parser.lostBytes() == 0) {
            // Past the folder's end mark: no entry was there.
            unusedFolderBytes_ += sizeOf(lost);
        } else if (!lost.empty() && path == "/") {
            report_.structures.push_back({"root folder", sizeOf(lost), kLostEntries});
        } else if (!lost.empty()) {
            note = note.empty() ? kLostEntries : kLostEntries + ("; " + note);
        }
        if (!note.empty()) {
            const bool listed = parser.lostBytes() > 0 && path != "/";
            report_.files.push_back({path, true, DamagedPart::Data, listed ? sizeOf(lost) : 0,
                                     listed ? lost : std::vector<ByteRange>{}, std::nullopt, note});
        }
        for (FatDirEntry& entry : parser.entries()) {
            const std::string child = childPath(path, entry.name);
            if (entry.longNameLost || entry.longNameMaybeLost) entryDamage(child, entry);
            if (entry.folder) {
                folders_.push_back({child, entry.firstCluster});
            } else {
                walkFile(child, entry);
            }
        }
    }

    void entryDamage(const std::string& path, const FatDirEntry& entry) {
        const std::vector<ByteRange> where{entry.lostBefore};
        report_.files.push_back(
            {path, entry.folder, DamagedPart::Entry, sizeOf(where), where, std::nullopt,
             entry.longNameLost
                 ? "its long name lies on unreadable sectors: it is named here by its short name"
                 : "its long name may have been in the unreadable entries just before it: it is "
                   "named here by its short name"});
    }

    void walkFile(const std::string& path, const FatDirEntry& entry) {
        int64_t size = entry.size;
        if (entry.firstCluster == 0) {
            if (size > 0)
                problem(path + ": it claims " + byteCountText(size) + " but has no cluster");
            return;
        }
        const Chain chain = chains_.follow(entry.firstCluster);
        const int64_t chainBytes = static_cast<int64_t>(chain.clusters) * g_.clusterBytes;
        const int64_t dataArea = g_.dataEnd() - g_.dataStart;
        if (size > dataArea) {
            problem(path + ": it claims " + byteCountText(size) + ", more than the volume's " +
                    byteCountText(dataArea) + " of clusters hold");
            size = std::min<int64_t>(size, chainBytes);
        }
        std::vector<ByteRange> offsets;
        int64_t inFile = 0;
        for (const ClusterRun& run : chain.runs) {
            const int64_t begin = g_.clusterOffset(run.first);
            const int64_t end = g_.clusterOffset(run.first + run.count);
            for (const ByteRange& r : bad_.within(begin, end))
                addRange(offsets,
                         {inFile + (r.begin - begin), std::min(size, inFile + (r.end - begin))});
            inFile += end - begin;
            if (inFile >= size) break;
        }
        std::string note;
        if (chain.end == Chain::Unknown && chainBytes < size) {
            addRange(offsets, {chainBytes, size});
            note = chainEndText(chain) + ": where its data from byte " +
                   std::to_string(chainBytes) + " on lies is unknown";
        } else if (chain.end != Chain::Ended && chain.end != Chain::Unknown) {
            problem(path + ": " + chainEndText(chain));
        } else if (chain.end == Chain::Ended && chainBytes < size) {
            problem(path + ": its cluster chain ends after " + byteCountText(chainBytes) +
                    ", short of its size of " + byteCountText(size));
        }
        if (!offsets.empty() || !note.empty())
            report_.files.push_back(
                {path, false, DamagedPart::Data, sizeOf(offsets), offsets, std::nullopt, note});
    }

    // Unreadable bytes that no file or folder took: free space, clusters in use by nothing found,
    // clusters of unknown use, and the reserved sectors.
    void leftOver() {
        int64_t free = 0;
        int64_t orphaned = 0;
        int64_t unknown = 0;
        for (const ByteRange& r : bad_.within(g_.dataStart, g_.dataEnd())) {
            for (uint64_t c = g_.clusterAt(r.begin); c < g_.endCluster; ++c) {
                const int64_t begin = std::max(r.begin, g_.clusterOffset(c));
                const int64_t end = std::min(r.end, g_.clusterOffset(c + 1));
                if (begin >= end) break;
                if (chains_.taken(c)) continue;
                (!table_.known(c) ? unknown : table_.raw(c) == 0 ? free : orphaned) += end - begin;
            }
        }
        auto line = [&](const char* structure, int64_t bytes, const char* meaning) {
            if (bytes > 0) report_.structures.push_back({structure, bytes, meaning});
        };
        line("free space", free,
             "no file uses these clusters: nothing is lost but what deleted files left there");
        line("clusters of no file found", orphaned,
             "the FAT marks them used, but no file or folder found uses them: they belong to "
             "entries on unreadable folder sectors, or are lost clusters a disk check would "
             "collect");
        line("clusters of unknown use", unknown,
             "their FAT entries are unreadable in every copy: whether a file uses them is "
             "unknown");
        line("unused folder entries", unusedFolderBytes_,
             "they lie past the last entry of their folders: nothing is lost");
        line("reserved sectors",
             UnreadableBytes(bad_.within(int64_t{kBootSectorBytes}, g_.fatStart)).total(),
             "no file lies there; on FAT32 they hold the backup boot sector and the free-space "
             "hint");
    }

    VolumeBytes& volume_;
    UnreadableBytes bad_;
    const FatGeometry& g_;
    DamageReport& report_;
    FatTable table_;
    ChainWalker chains_;
    std::vector<std::pair<std::string, uint64_t>> folders_;
    std::vector<uint8_t> buffer_;
    std::size_t hiddenProblems_ = 0;
    int64_t unusedFolderBytes_ = 0;
};

}  // namespace

DamageReport fatDamage(VolumeBytes& volume, const UnreadableBytes& unreadable) {
    DamageReport report;
    const std::optional<UsableBootSector> boot =
        usableBootSector(volume, unreadable, report.structures);
    if (!boot) {
        report.failure = "the boot sector cannot be read, so the volume's layout is unknown";
        return report;
    }
    const std::optional<FatGeometry> g = fatGeometry(boot->bytes);
    if (!g) {
        report.failure = "the boot sector holds no FAT layout that could be mounted";
        return report;
    }
    report.kind = g->fat32 ? VolumeKind::Fat32 : VolumeKind::Fat;
    if (g->fatStart + g->tableBytes > volume.size()) {
        report.failure =
            "the FAT lies past the end of the volume's " + byteCountText(volume.size());
        return report;
    }
    std::vector<ByteRange> bad = unreadable.ranges();
    if (volume.size() < g->fileSystemBytes) {
        bad.push_back({volume.size(), g->fileSystemBytes});
        report.structures.push_back(
            {"past the volume's end", g->fileSystemBytes - volume.size(),
             "the file system is longer than the volume (a truncated image or a partition cut "
             "short): what it keeps there counts as unreadable"});
    }
    FatWalk(volume, UnreadableBytes(std::move(bad)), *g, report).run();
    return report;
}

}  // namespace sectorama
