// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_index_names.h"

#include <algorithm>
#include <unordered_set>

namespace sectorama {

namespace {

constexpr int64_t kChunkBytes = 4 * 1024 * 1024;
constexpr uint32_t kMinBlockBytes = 512;
constexpr uint32_t kMaxBlockBytes = 64 * 1024;

class BlockNamer {
  public:
    BlockNamer(const NtfsContext& c, NtfsScan& scan) : c_(c), scan_(scan) {
        for (const std::vector<uint64_t>* list : {&scan.unreadableRecords, &scan.tornRecords}) {
            for (const uint64_t r : *list) {
                if (scan.nodes[r].nameRank == 0 && !scan.extensionOwner.contains(r))
                    wanted_.insert(r);
            }
        }
    }

    bool done() const { return wanted_.empty(); }

    void folder(uint64_t record, const FolderIndexStream& index) {
        if (index.blockBytes < kMinBlockBytes || index.blockBytes > kMaxBlockBytes ||
            index.blockBytes % kMinBlockBytes != 0) {
            return;
        }
        const NtfsStream stream{index.runs, c_.clusterBytes(), index.dataSize};
        const int64_t block = index.blockBytes;
        // No index is larger than the volume, whatever its runs claim.
        const int64_t blocks =
            std::min({index.dataSize, mappedBytes(index.runs), c_.volume.size()}) / block;
        const int64_t perChunk = std::max<int64_t>(1, kChunkBytes / block);
        for (int64_t first = 0; first < blocks && !done(); first += perChunk) {
            const int64_t count = std::min(perChunk, blocks - first);
            chunk_.resize(static_cast<std::size_t>(count * block));
            if (!readStream(c_.volume, stream, first * block, chunk_)) continue;
            for (int64_t i = 0; i < count; ++i) {
                const int64_t at = (first + i) * block;
                if (!unreadableBehind(stream, at, at + block, c_.unreadable).empty()) continue;
                entries_.clear();
                const std::string problem =
                    readIndexBlock(std::span(chunk_).subspan(static_cast<std::size_t>(i * block),
                                                             static_cast<std::size_t>(block)),
                                   entries_);
                if (!problem.empty())
                    scan_.problems.push_back("folder record " + std::to_string(record) + ": " +
                                             problem);
                for (const IndexEntry& entry : entries_) {
                    const uint64_t named = recordOf(entry.reference);
                    if (wanted_.contains(named)) offerName(scan_.nodes[named], entry.name);
                }
            }
        }
        // A record's long and short names lie in the same folder: once named, it is done.
        std::erase_if(wanted_, [this](uint64_t r) { return scan_.nodes[r].nameRank != 0; });
    }

  private:
    int64_t mappedBytes(const std::vector<DataRun>& runs) const {
        return runs.empty()
                   ? 0
                   : static_cast<int64_t>(runs.back().vcn + runs.back().length) * c_.clusterBytes();
    }

    const NtfsContext& c_;
    NtfsScan& scan_;
    std::unordered_set<uint64_t> wanted_;
    std::vector<uint8_t> chunk_;
    std::vector<IndexEntry> entries_;
};

}  // namespace

void nameFromIndexBlocks(const NtfsContext& context, NtfsScan& scan) {
    BlockNamer namer(context, scan);
    if (namer.done()) return;
    // Files made together lie side by side in the MFT, mostly in one folder: the folders of an
    // unreadable record's neighbours are read first, and usually name it.
    std::unordered_set<uint64_t> likely;
    for (const std::vector<uint64_t>* list : {&scan.unreadableRecords, &scan.tornRecords}) {
        for (const uint64_t r : *list) {
            for (const uint64_t near : {r - 2, r - 1, r + 1, r + 2}) {
                if (near < scan.nodes.size() && scan.nodes[near].nameRank != 0)
                    likely.insert(recordOf(scan.nodes[near].parent));
            }
        }
    }
    std::vector<std::pair<bool, uint64_t>> folders;  // (not likely, record): likely ones first
    for (const auto& [record, index] : scan.folderIndexes) {
        if (!index.runs.empty()) folders.emplace_back(!likely.contains(record), record);
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& [unlikely, record] : folders) {
        if (namer.done()) break;
        namer.folder(record, scan.folderIndexes.at(record));
    }
}

}  // namespace sectorama
