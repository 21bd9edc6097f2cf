// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_stream.h"

#include <algorithm>

namespace sectorama {

namespace {

constexpr int64_t kMaxStreamBytes = int64_t{1} << 62;

int64_t bytesOf(uint64_t clusters, int64_t clusterBytes) {
    return static_cast<int64_t>(clusters) * clusterBytes;
}

// Calls visit(streamBegin, streamEnd, run) for each run's part inside [begin, end), in order.
template <typename Visit>
void forRunsIn(std::span<const DataRun> runs, int64_t clusterBytes, int64_t begin, int64_t end,
               Visit visit) {
    // The first run that ends after begin.
    auto it = std::upper_bound(runs.begin(), runs.end(), begin,
                               [clusterBytes](int64_t offset, const DataRun& run) {
                                   return offset < bytesOf(run.vcn + run.length, clusterBytes);
                               });
    for (; it != runs.end() && bytesOf(it->vcn, clusterBytes) < end; ++it) {
        visit(std::max(begin, bytesOf(it->vcn, clusterBytes)),
              std::min(end, bytesOf(it->vcn + it->length, clusterBytes)), *it);
    }
}

}  // namespace

bool runsFit(std::span<const DataRun> runs, int64_t clusterBytes) {
    if (clusterBytes <= 0) return false;
    const uint64_t limit = static_cast<uint64_t>(kMaxStreamBytes / clusterBytes);
    return std::all_of(runs.begin(), runs.end(), [limit](const DataRun& run) {
        return run.vcn <= limit && run.length <= limit - run.vcn &&
               (!run.lcn || (*run.lcn <= limit && run.length <= limit - *run.lcn));
    });
}

std::vector<StreamPiece> storedPieces(const NtfsStream& stream, int64_t begin, int64_t end) {
    std::vector<StreamPiece> pieces;
    forRunsIn(stream.runs, stream.clusterBytes, begin, end,
              [&](int64_t from, int64_t to, const DataRun& run) {
                  if (!run.lcn) return;
                  const int64_t volumeOffset = bytesOf(*run.lcn, stream.clusterBytes) + from -
                                               bytesOf(run.vcn, stream.clusterBytes);
                  if (!pieces.empty() &&
                      pieces.back().streamOffset + pieces.back().length == from &&
                      pieces.back().volumeOffset + pieces.back().length == volumeOffset) {
                      pieces.back().length += to - from;
                  } else {
                      pieces.push_back({from, volumeOffset, to - from});
                  }
              });
    return pieces;
}

bool readStream(VolumeBytes& volume, const NtfsStream& stream, int64_t begin,
                std::span<uint8_t> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    const int64_t end = begin + static_cast<int64_t>(out.size());
    int64_t covered = begin;
    bool ok = true;
    forRunsIn(stream.runs, stream.clusterBytes, begin, end,
              [&](int64_t from, int64_t to, const DataRun& run) {
                  if (from != covered) ok = false;
                  covered = to;
                  if (!ok || !run.lcn) return;
                  const int64_t at = bytesOf(*run.lcn, stream.clusterBytes) + from -
                                     bytesOf(run.vcn, stream.clusterBytes);
                  ok = volume.read(at, out.subspan(static_cast<std::size_t>(from - begin),
                                                   static_cast<std::size_t>(to - from)));
              });
    return ok && covered == end;
}

std::vector<ByteRange> unreadableInStream(std::span<const DataRun> runs, int64_t clusterBytes,
                                          const UnreadableBytes& unreadable, int64_t clipEnd) {
    std::vector<ByteRange> out;
    for (const DataRun& run : runs) {
        if (!run.lcn || bytesOf(run.vcn, clusterBytes) >= clipEnd) continue;
        const int64_t volumeBegin = bytesOf(*run.lcn, clusterBytes);
        const int64_t shift = bytesOf(run.vcn, clusterBytes) - volumeBegin;
        for (const ByteRange& bad :
             unreadable.within(volumeBegin, volumeBegin + bytesOf(run.length, clusterBytes))) {
            const ByteRange inStream{bad.begin + shift, std::min(bad.end + shift, clipEnd)};
            if (inStream.size() > 0) out.push_back(inStream);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    return out;
}

std::vector<ByteRange> unreadableWithin(const NtfsStream& stream, int64_t begin, int64_t end,
                                        const UnreadableBytes& unreadable) {
    std::vector<ByteRange> out;
    for (const StreamPiece& piece : storedPieces(stream, begin, end)) {
        const int64_t shift = piece.streamOffset - piece.volumeOffset;
        for (const ByteRange& bad :
             unreadable.within(piece.volumeOffset, piece.volumeOffset + piece.length))
            out.push_back({bad.begin + shift, bad.end + shift});
    }
    return out;
}

bool readTrusted(VolumeBytes& volume, const NtfsStream& stream, int64_t begin,
                 std::span<uint8_t> out, const UnreadableBytes& unreadable, uint8_t filler) {
    if (!readStream(volume, stream, begin, out)) return false;
    const int64_t end = begin + static_cast<int64_t>(out.size());
    for (const ByteRange& bad : unreadableWithin(stream, begin, end, unreadable)) {
        std::fill(out.begin() + (bad.begin - begin), out.begin() + (bad.end - begin), filler);
    }
    return true;
}

std::vector<ByteRange> unreadableBehind(const NtfsStream& stream, int64_t begin, int64_t end,
                                        const UnreadableBytes& unreadable) {
    std::vector<ByteRange> out;
    for (const StreamPiece& piece : storedPieces(stream, begin, end)) {
        for (const ByteRange& bad :
             unreadable.within(piece.volumeOffset, piece.volumeOffset + piece.length))
            out.push_back(bad);
    }
    return out;
}

std::vector<ByteRange> unreadableOnVolume(std::span<const DataRun> runs, int64_t clusterBytes,
                                          const UnreadableBytes& unreadable) {
    std::vector<ByteRange> out;
    for (const DataRun& run : runs) {
        if (!run.lcn) continue;
        const int64_t begin = bytesOf(*run.lcn, clusterBytes);
        for (const ByteRange& bad :
             unreadable.within(begin, begin + bytesOf(run.length, clusterBytes)))
            out.push_back(bad);
    }
    return out;
}

}  // namespace sectorama
