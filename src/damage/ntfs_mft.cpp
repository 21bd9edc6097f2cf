// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_mft.h"

#include <algorithm>

#include "damage/ntfs_attribute_list.h"
#include "damage/ntfs_attributes.h"
#include "damage/ntfs_names.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr int64_t kChunkBytes = 4 * 1024 * 1024;
constexpr uint32_t kAttrData = 0x80;
// The most extension records $MFT's own $DATA is followed into.
constexpr std::size_t kMaxMftExtensions = 4096;

// Record `number` read through `stream`, fixups applied; nullopt when it lies on unreadable
// sectors, cannot be read or is torn.
std::optional<std::vector<uint8_t>> readOneRecord(const NtfsContext& c, const NtfsStream& stream,
                                                  uint64_t number) {
    const int64_t begin = static_cast<int64_t>(number) * c.recordBytes();
    if (!unreadableBehind(stream, begin, begin + c.recordBytes(), c.unreadable).empty())
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(c.recordBytes()));
    if (!readStream(c.volume, stream, begin, bytes) || !applyNtfsFixups(bytes)) return std::nullopt;
    return bytes;
}

// A stream of `clusters` clusters from `lcn` on, for the first records.
NtfsStream contiguous(const NtfsContext& c, uint64_t lcn, int64_t bytes) {
    const uint64_t clusters =
        static_cast<uint64_t>((bytes + c.clusterBytes() - 1) / c.clusterBytes());
    return {{DataRun{0, clusters, lcn}}, c.clusterBytes(), bytes};
}

struct Extent {
    RunlistExtent runs;
    int64_t dataSize = -1;  // known from the first extent
};

void addDataExtents(const NtfsContext& c, const NtfsRecord& record, std::vector<Extent>& extents,
                    std::vector<std::string>& problems) {
    for (const NtfsAttribute& a : record.attributes) {
        if (a.type != kAttrData || !a.name.empty() || !a.nonResident) continue;
        Extent extent{decodeRunlist(a.bytes, c.layout.clusterCount), -1};
        if (!extent.runs.problem.empty())
            problems.push_back("$MFT's $DATA: " + extent.runs.problem);
        if (extent.runs.lowestVcn == 0) extent.dataSize = static_cast<int64_t>(le64(a.bytes, 0x30));
        extents.push_back(std::move(extent));
    }
}

// The extents in VCN order as one stream; runs that overlap an earlier one are dropped.
NtfsStream joinExtents(const NtfsContext& c, std::vector<Extent>& extents,
                       std::vector<std::string>& problems) {
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.runs.lowestVcn < b.runs.lowestVcn; });
    NtfsStream stream{{}, c.clusterBytes(), 0};
    uint64_t next = 0;
    for (const Extent& extent : extents) {
        if (extent.dataSize >= 0) stream.dataSize = extent.dataSize;
        for (const DataRun& run : extent.runs.runs) {
            if (run.vcn < next) {
                problems.push_back("$MFT's $DATA has runs that overlap");
                continue;
            }
            next = run.vcn + run.length;
            stream.runs.push_back(run);
        }
    }
    if (!runsFit(stream.runs, c.clusterBytes())) {
        problems.push_back("$MFT's $DATA has runs beyond any volume");
        stream.runs.clear();
    }
    return stream;
}

// $MFT's $BITMAP; bytes that cannot be read are 0xFF.
std::vector<uint8_t> readInUse(const NtfsContext& c, const NtfsRecord& record, uint64_t records) {
    std::vector<uint8_t> bits((records + 7) / 8, 0xFF);
    for (const NtfsAttribute& a : record.attributes) {
        if (a.type != kAttrBitmap || !a.name.empty()) continue;
        if (!a.nonResident) {
            const auto value = residentValue(a.bytes);
            if (value)
                std::copy_n(value->begin(), std::min(value->size(), bits.size()), bits.begin());
            return bits;
        }
        RunlistExtent extent = decodeRunlist(a.bytes, c.layout.clusterCount);
        if (!extent.problem.empty() || extent.lowestVcn != 0 ||
            !runsFit(extent.runs, c.clusterBytes()))
            return bits;
        const NtfsStream stream{std::move(extent.runs), c.clusterBytes(),
                                static_cast<int64_t>(bits.size())};
        // Sectors the map marks count as in use.
        std::vector<uint8_t> read(bits.size());
        if (readTrusted(c.volume, stream, 0, read, c.unreadable, 0xFF)) bits = std::move(read);
        return bits;
    }
    return bits;
}

// The MFT as record 0 (the MFT's or the mirror's copy) describes it; nullopt when it gives no runs.
std::optional<MftLocation> fromRecordZero(const NtfsContext& c, std::span<const uint8_t> zero,
                                          std::vector<std::string>& problems) {
    MftLocation mft;
    NtfsRecord record;
    readRecord(zero, record);
    if (!record.problem.empty()) problems.push_back("MFT record 0 " + record.problem);
    std::vector<Extent> extents;
    addDataExtents(c, record, extents, problems);
    std::vector<uint64_t> extensions;
    std::vector<uint8_t> listStorage;
    for (const NtfsAttribute& a : record.attributes) {
        if (a.type != kAttrAttributeList) continue;
        std::string problem;
        const AttributeList list =
            decodeAttributeList(attributeListValue(c, a, listStorage, problem));
        if (!problem.empty() || !list.problem.empty())
            problems.push_back("$MFT: " + (problem.empty() ? list.problem : problem));
        for (const AttributeListEntry& entry : list.entries) {
            if (entry.type == kAttrData && entry.name.empty() && entry.record != 0 &&
                std::find(extensions.begin(), extensions.end(), entry.record) == extensions.end() &&
                extensions.size() < kMaxMftExtensions) {
                extensions.push_back(entry.record);
            }
        }
    }
    // Extension records are read through the runs known so far, which grow as they are read.
    NtfsStream known = joinExtents(c, extents, problems);
    std::vector<bool> done(extensions.size(), false);
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t i = 0; i < extensions.size(); ++i) {
            if (done[i]) continue;
            const auto bytes = readOneRecord(c, known, extensions[i]);
            if (!bytes) continue;
            done[i] = progress = true;
            NtfsRecord extension;
            readRecord(*bytes, extension);
            if (recordOf(extension.base) != 0) {
                problems.push_back("MFT record " + std::to_string(extensions[i]) +
                                   " holds part of $MFT's runlist but does not belong to $MFT");
                continue;
            }
            addDataExtents(c, extension, extents, problems);
            known = joinExtents(c, extents, problems);
        }
    }
    if (std::find(done.begin(), done.end(), false) != done.end())
        problems.push_back(
            "part of $MFT's runlist lies in records that cannot be read: the MFT's end is not "
            "known");
    mft.stream = std::move(known);
    const int64_t mapped =
        mft.stream.runs.empty()
            ? 0
            : static_cast<int64_t>(mft.stream.runs.back().vcn + mft.stream.runs.back().length) *
                  c.clusterBytes();
    if (mft.stream.dataSize > mapped || mft.stream.dataSize < 0) {
        problems.push_back("$MFT claims " + std::to_string(mft.stream.dataSize) +
                           " bytes but its runs hold " + std::to_string(mapped));
        mft.stream.dataSize = mapped;
    }
    // No more records than the volume has bytes for, whatever a damaged boot sector or runlist
    // says: every table the walk keeps is sized by this count.
    if (mft.stream.dataSize > c.volume.size()) {
        problems.push_back("$MFT claims " + std::to_string(mft.stream.dataSize) +
                           " bytes, more than the volume holds");
        mft.stream.dataSize = c.volume.size();
    }
    if (mft.stream.runs.empty()) return std::nullopt;
    mft.inUse = readInUse(c, record, static_cast<uint64_t>(mft.stream.dataSize / c.recordBytes()));
    return mft;
}

}  // namespace

bool MftLocation::recordInUse(uint64_t record) const {
    return record / 8 < inUse.size() && (inUse[record / 8] >> (record % 8) & 1) != 0;
}

std::optional<MftLocation> locateMft(const NtfsContext& c, std::vector<std::string>& problems) {
    for (const bool mirror : {false, true}) {
        const uint64_t lcn = mirror ? c.layout.mftMirrLcn : c.layout.mftLcn;
        if (lcn >= c.layout.clusterCount) continue;
        const auto zero = readOneRecord(c, contiguous(c, lcn, c.recordBytes()), 0);
        const int64_t at = static_cast<int64_t>(lcn) * c.clusterBytes();
        if (!zero && !c.unreadable.any(at, at + c.recordBytes())) {
            problems.push_back(std::string(mirror ? "the mirror's copy of " : "") +
                               "MFT record 0 is torn or cannot be read");
        }
        if (!zero) continue;
        if (auto mft = fromRecordZero(c, *zero, problems)) {
            mft->fromMirror = mirror;
            return mft;
        }
    }
    problems.push_back("neither MFT record 0 nor its mirror copy locates the MFT");
    return std::nullopt;
}

std::vector<bool> recordsOnUnreadable(const NtfsContext& c, const MftLocation& mft) {
    std::vector<bool> on(static_cast<std::size_t>(mft.stream.dataSize / c.recordBytes()), false);
    for (const ByteRange& bad :
         unreadableWithin(mft.stream, 0, mft.stream.dataSize, c.unreadable)) {
        const auto first = static_cast<std::size_t>(bad.begin / c.recordBytes());
        const auto last = static_cast<std::size_t>((bad.end - 1) / c.recordBytes());
        for (std::size_t r = first; r <= last && r < on.size(); ++r) on[r] = true;
    }
    return on;
}

void forEachMftRecord(const NtfsContext& c, const MftLocation& mft,
                      const std::function<void(const MftRecordBytes&)>& visit) {
    const int64_t recordBytes = c.recordBytes();
    const int64_t total = mft.stream.dataSize / recordBytes;
    const int64_t perChunk = std::max<int64_t>(1, kChunkBytes / recordBytes);
    const std::vector<bool> onUnreadable = recordsOnUnreadable(c, mft);
    std::vector<uint8_t> chunk;
    for (int64_t first = 0; first < total; first += perChunk) {
        const int64_t count = std::min(perChunk, total - first);
        const int64_t begin = first * recordBytes;
        chunk.resize(static_cast<std::size_t>(count * recordBytes));
        const bool whole = readStream(c.volume, mft.stream, begin, chunk);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t at = begin + i * recordBytes;
            MftRecordBytes record{
                static_cast<uint64_t>(first + i),
                std::span(chunk).subspan(static_cast<std::size_t>(i * recordBytes),
                                         static_cast<std::size_t>(recordBytes)),
                false, false};
            record.unreadable = onUnreadable[record.number];
            if (!record.unreadable) {
                // A failed large read is taken again record by record, so one bad spot costs one
                // record.
                const bool read = whole || readStream(c.volume, mft.stream, at, record.bytes);
                record.torn = !read || !applyNtfsFixups(record.bytes);
            }
            if (record.unreadable || record.torn) record.bytes = {};
            visit(record);
        }
    }
}

}  // namespace sectorama
