// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_scan.h"

#include <algorithm>
#include <cstdint>

#include "damage/ntfs_attribute_list.h"
#include "damage/ntfs_attributes.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr uint32_t kAttrData = 0x80;
constexpr uint64_t kMftRecord = 0;
constexpr uint64_t kMirrorRecord = 1;
constexpr uint64_t kLogFileRecord = 2;
constexpr uint64_t kBitmapRecord = 6;
constexpr uint64_t kBootRecord = 7;
constexpr uint64_t kBadClusRecord = 8;

std::string sizeKey(uint64_t base, uint32_t type, std::span<const uint8_t> name) {
    return std::to_string(base) + ':' + std::to_string(type) + ':' +
           std::string(name.begin(), name.end());
}

class Scanner {
  public:
    Scanner(const NtfsContext& c, const MftLocation& mft, NtfsScan& out)
        : c_(c),
          mft_(mft),
          out_(out),
          count_(static_cast<uint64_t>(mft.stream.dataSize / c.recordBytes())),
          wanted_(recordsOnUnreadable(c, mft)) {
        out_.nodes.resize(count_);
    }

    void visit(const MftRecordBytes& bytes) {
        const uint64_t r = bytes.number;
        if (bytes.unreadable || bytes.torn) {
            if (!mft_.recordInUse(r)) {
                if (bytes.unreadable) out_.unusedUnreadable.push_back(r);
            } else if (bytes.unreadable) {
                out_.unreadableRecords.push_back(r);
                out_.nodes[r].unreadable = true;
            } else {
                out_.tornRecords.push_back(r);
            }
            return;
        }
        readRecord(bytes.bytes, record_);
        if (!record_.inUse) return;
        if (!record_.problem.empty())
            out_.problems.push_back("MFT record " + std::to_string(r) + " " + record_.problem);
        const uint64_t base = record_.base == 0 ? r : recordOf(record_.base);
        if (base >= count_) {
            out_.problems.push_back("MFT record " + std::to_string(r) +
                                    " names a base record past the MFT's end");
            return;
        }
        if (base == r) {
            NtfsNode& node = out_.nodes[r];
            node.inUse = true;
            node.folder = record_.folder;
            node.sequence = record_.sequence;
        }
        for (const NtfsAttribute& a : record_.attributes) attribute(r, base, a);
    }

  private:
    void attribute(uint64_t r, uint64_t base, const NtfsAttribute& a) {
        if (a.type == kAttrFileName && !a.nonResident) {
            if (const auto value = residentValue(a.bytes)) {
                if (const auto name = decodeFileName(*value)) offerName(out_.nodes[base], *name);
            }
        } else if (a.type == kAttrAttributeList) {
            attributeList(r, base, a);
        } else if (a.type == kAttrIndexRoot && !a.nonResident && isFolderIndexName(a.name)) {
            indexRoot(r, base, a);
        }
        if (a.nonResident) nonResident(r, base, a);
    }

    void attributeList(uint64_t r, uint64_t base, const NtfsAttribute& a) {
        std::string problem;
        const AttributeList list =
            decodeAttributeList(attributeListValue(c_, a, listStorage_, problem));
        if (problem.empty()) problem = list.problem;
        if (!problem.empty())
            out_.problems.push_back("MFT record " + std::to_string(r) + ": " + problem);
        for (const AttributeListEntry& entry : list.entries) {
            if (entry.record == base || entry.record >= count_) continue;
            const auto [it, added] = out_.extensionOwner.emplace(entry.record, base);
            if (!added && it->second != base) {
                out_.problems.push_back("MFT record " + std::to_string(entry.record) +
                                        " is claimed as an extension by records " +
                                        std::to_string(it->second) + " and " +
                                        std::to_string(base));
            }
        }
    }

    void indexRoot(uint64_t r, uint64_t base, const NtfsAttribute& a) {
        const auto value = residentValue(a.bytes);
        if (!value) return;
        out_.folderIndexes[base].blockBytes = indexBlockBytes(*value);
        entries_.clear();
        const std::string problem = readIndexRoot(*value, entries_);
        if (!problem.empty())
            out_.problems.push_back("MFT record " + std::to_string(r) + ": " + problem);
        for (const IndexEntry& entry : entries_) {
            const uint64_t named = recordOf(entry.reference);
            if (named < count_ && wanted_[named]) offerName(out_.nodes[named], entry.name);
        }
    }

    void nonResident(uint64_t r, uint64_t base, const NtfsAttribute& a) {
        RunlistExtent extent = decodeRunlist(a.bytes, c_.layout.clusterCount);
        if (!extent.problem.empty())
            out_.problems.push_back("MFT record " + std::to_string(r) + ": " + extent.problem);
        if (!runsFit(extent.runs, c_.clusterBytes())) {
            out_.problems.push_back("MFT record " + std::to_string(r) +
                                    ": its runlist reaches past any volume");
            return;
        }
        const bool first = extent.lowestVcn == 0;
        int64_t dataSize = static_cast<int64_t>(le64(a.bytes, 0x30));
        if (dataSize < 0) {
            out_.problems.push_back("MFT record " + std::to_string(r) +
                                    " claims an attribute of an impossible size");
            dataSize = INT64_MAX;
        }
        if (a.type == kAttrData && a.name.empty() && base < 16) {
            if (systemData(base, extent.runs, first ? dataSize : -1)) return;
        }
        // The MFT's own runs and the boot sector are structures; $BadClus maps the bad clusters.
        if (base == kMftRecord || base == kBootRecord || base == kBadClusRecord) return;
        if (a.type == kAttrIndexAllocation && isFolderIndexName(a.name)) {
            FolderIndexStream& index = out_.folderIndexes[base];
            index.runs.insert(index.runs.end(), extent.runs.begin(), extent.runs.end());
            if (first) index.dataSize = dataSize;
        }
        if (a.type == kAttrData) {
            // The size lies in the first extent; later extents are clipped once it is known.
            const uint64_t clusters =
                le64(a.bytes, 0x28) / static_cast<uint64_t>(c_.clusterBytes());
            if (first && le64(a.bytes, 0x18) + 1 < clusters)
                out_.streamSizes[sizeKey(base, a.type, a.name)] = dataSize;
            auto offsets = unreadableInStream(extent.runs, c_.clusterBytes(), c_.unreadable,
                                              first ? dataSize : INT64_MAX);
            if (offsets.empty()) return;
            out_.damage.push_back({base,
                                   DamagedPart::Data,
                                   utf8FromUtf16le(a.name),
                                   std::move(offsets),
                                   {},
                                   first ? std::string{} : sizeKey(base, a.type, a.name)});
            return;
        }
        auto offsets = unreadableOnVolume(extent.runs, c_.clusterBytes(), c_.unreadable);
        if (offsets.empty()) return;
        const bool index =
            (a.type == kAttrIndexAllocation || a.type == kAttrBitmap) && isFolderIndexName(a.name);
        out_.damage.push_back({base,
                               index ? DamagedPart::FolderIndex : DamagedPart::Entry,
                               {},
                               std::move(offsets),
                               {},
                               {}});
    }

    // The runs of the file system's own files whose damage is a structure's; true when taken.
    bool systemData(uint64_t base, const std::vector<DataRun>& runs, int64_t dataSize) {
        std::vector<DataRun>* target = base == kMirrorRecord    ? &out_.mirrorRuns
                                       : base == kLogFileRecord ? &out_.logFileRuns
                                       : base == kBitmapRecord  ? &out_.bitmapRuns
                                                                : nullptr;
        if (target == nullptr) return false;
        target->insert(target->end(), runs.begin(), runs.end());
        if (base == kBitmapRecord && dataSize >= 0) out_.bitmapBytes = dataSize;
        return true;
    }

    const NtfsContext& c_;
    const MftLocation& mft_;
    NtfsScan& out_;
    uint64_t count_;
    std::vector<bool> wanted_;
    NtfsRecord record_;
    std::vector<uint8_t> listStorage_;
    std::vector<IndexEntry> entries_;
};

}  // namespace

void offerName(NtfsNode& node, const NtfsFileName& name) {
    const int rank = nameRank(name.nameSpace);
    if (rank <= node.nameRank) return;
    node.name = name.name;
    node.parent = name.parent;
    node.nameRank = static_cast<uint8_t>(rank);
    if (node.unreadable) node.folder = name.folder;
}

NtfsScan scanMft(const NtfsContext& context, const MftLocation& mft) {
    NtfsScan scan;
    Scanner scanner(context, mft, scan);
    forEachMftRecord(context, mft,
                     [&scanner](const MftRecordBytes& record) { scanner.visit(record); });
    for (auto& [record, index] : scan.folderIndexes) {
        std::sort(index.runs.begin(), index.runs.end(),
                  [](const DataRun& a, const DataRun& b) { return a.vcn < b.vcn; });
    }
    return scan;
}

}  // namespace sectorama
