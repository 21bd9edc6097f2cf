// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_files.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace sectorama {

namespace {

// The unreadable volume bytes of MFT record `record`.
std::vector<ByteRange> recordDamage(const NtfsContext& c, const MftLocation& mft, uint64_t record) {
    const int64_t begin = static_cast<int64_t>(record) * c.recordBytes();
    return unreadableBehind(mft.stream, begin, begin + c.recordBytes(), c.unreadable);
}

std::string recordNote(const NtfsNode& node, uint64_t record) {
    std::string note = "its MFT record cannot be read: ";
    note += node.folder
                ? "the folder's own index is lost with it (the files in it keep their records)"
                : "where its data lies, and its size, are unknown";
    if (node.nameRank == 0) note += "; no folder's index names record " + std::to_string(record);
    return note;
}

// Clips the data found in later extents to the stream's size, once that is known.
void clipLaterExtents(NtfsScan& scan) {
    for (PendingDamage& d : scan.damage) {
        if (d.sizeKey.empty()) continue;
        const auto size = scan.streamSizes.find(d.sizeKey);
        if (size == scan.streamSizes.end()) continue;
        std::erase_if(d.offsets, [&](const ByteRange& r) { return r.begin >= size->second; });
        for (ByteRange& r : d.offsets) r.end = std::min(r.end, size->second);
    }
}

void addUnreadableRecords(const NtfsContext& c, const MftLocation& mft, NtfsScan& scan) {
    for (const uint64_t r : scan.unreadableRecords) {
        if (r < kFirstUserRecord) continue;  // the file system's own: the MFT's damage
        const auto owner = scan.extensionOwner.find(r);
        if (owner != scan.extensionOwner.end()) {
            scan.damage.push_back({owner->second,
                                   DamagedPart::Entry,
                                   {},
                                   recordDamage(c, mft, r),
                                   "its extension record " + std::to_string(r) +
                                       " cannot be read: the attributes it held are lost",
                                   {}});
        } else {
            scan.damage.push_back({r,
                                   DamagedPart::Entry,
                                   {},
                                   recordDamage(c, mft, r),
                                   recordNote(scan.nodes[r], r),
                                   {}});
        }
    }
}

}  // namespace

std::vector<DamagedFile> ntfsDamagedFiles(const NtfsContext& c, const MftLocation& mft,
                                          NtfsScan& scan) {
    clipLaterExtents(scan);
    addUnreadableRecords(c, mft, scan);
    // One line per record, stream and part.
    std::map<std::tuple<uint64_t, std::string, DamagedPart>, DamagedFile> merged;
    for (PendingDamage& d : scan.damage) {
        if (d.offsets.empty()) continue;
        DamagedFile& file = merged[{d.record, d.stream, d.part}];
        if (!file.mftRecord) {
            file.path = ntfsPath(scan.nodes, d.record, scan.problems);
            if (!d.stream.empty()) file.path += ":" + d.stream;
            file.folder = scan.nodes[d.record].folder;
            file.part = d.part;
            file.mftRecord = d.record;
        }
        if (!d.note.empty()) file.note += (file.note.empty() ? "" : "; ") + d.note;
        file.offsets.insert(file.offsets.end(), d.offsets.begin(), d.offsets.end());
    }
    std::vector<DamagedFile> files;
    files.reserve(merged.size());
    for (auto& [key, file] : merged) {
        std::sort(file.offsets.begin(), file.offsets.end(),
                  [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
        for (const ByteRange& r : file.offsets) file.unreadableBytes += r.size();
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const DamagedFile& a, const DamagedFile& b) {
        return std::tie(a.path, a.part, a.mftRecord) < std::tie(b.path, b.part, b.mftRecord);
    });
    return files;
}

}  // namespace sectorama
