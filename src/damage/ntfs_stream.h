// SPDX-License-Identifier: GPL-3.0-or-later
// A non-resident stream's bytes on the volume: which volume bytes lie behind a span of the
// stream, and reading a span through the runs in as few reads as the runs allow.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "damage/damage_report.h"
#include "platform/volume/ntfs_records.h"

namespace sectorama {

// The runs of one stream, sorted by VCN, with no two covering the same VCN.
struct NtfsStream {
    std::vector<DataRun> runs;
    int64_t clusterBytes = 0;
    int64_t dataSize = 0;
};

// True when every run's stream and volume offsets fit comfortably in 64-bit byte counts.
bool runsFit(std::span<const DataRun> runs, int64_t clusterBytes);

// A stretch of the stream [streamOffset, streamOffset + length) stored at volumeOffset.
struct StreamPiece {
    int64_t streamOffset = 0;
    int64_t volumeOffset = 0;
    int64_t length = 0;
};

// The stored pieces behind [begin, end) of the stream, in stream order; sparse runs and VCNs no
// run covers have none.
std::vector<StreamPiece> storedPieces(const NtfsStream& stream, int64_t begin, int64_t end);

// Fills `out` with the stream from `begin`: one read per stored piece, zeros for sparse runs.
// false when a part is covered by no run or a read fails.
bool readStream(VolumeBytes& volume, const NtfsStream& stream, int64_t begin,
                std::span<uint8_t> out);

// The unreadable parts of the stream's stored bytes as offsets within the stream, clipped to
// [0, clipEnd).
std::vector<ByteRange> unreadableInStream(std::span<const DataRun> runs, int64_t clusterBytes,
                                          const UnreadableBytes& unreadable, int64_t clipEnd);

// The stream offsets in [begin, end) whose bytes lie on unreadable sectors.
std::vector<ByteRange> unreadableWithin(const NtfsStream& stream, int64_t begin, int64_t end,
                                        const UnreadableBytes& unreadable);

// readStream, with every byte that lies on unreadable sectors set to `filler`: what an image holds
// there says nothing.
bool readTrusted(VolumeBytes& volume, const NtfsStream& stream, int64_t begin,
                 std::span<uint8_t> out, const UnreadableBytes& unreadable, uint8_t filler);

// The unreadable volume bytes behind [begin, end) of the stream.
std::vector<ByteRange> unreadableBehind(const NtfsStream& stream, int64_t begin, int64_t end,
                                        const UnreadableBytes& unreadable);

// The unreadable volume bytes of the stream's stored runs.
std::vector<ByteRange> unreadableOnVolume(std::span<const DataRun> runs, int64_t clusterBytes,
                                          const UnreadableBytes& unreadable);

}  // namespace sectorama
