// SPDX-License-Identifier: GPL-3.0-or-later
// One piece of a copy sweep over a failing source, read as a careful rescue reads it: in one read
// where it can; after a failure that follows good reads, block by block to find the failing
// blocks, until a second failure in a row leaves the rest of the piece untrimmed; after failures
// in a row, not at all beyond the failure, skipping ahead instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "transfer/error_skip.h"

namespace sectorama {

// Reads buf.size() bytes at byteOffset of the source; returns how many arrived from its start.
using SourceReader = std::function<std::size_t(uint64_t byteOffset, std::span<uint8_t> buf)>;

// What became of one block of a piece.
enum class BlockRead : char {
    Nothing,  // its read failed before a byte arrived
    Part,     // its read failed after some bytes arrived
    Whole,
    Skipped,  // not read: left for a later pass
};

inline bool failedRead(BlockRead read) {
    return read == BlockRead::Nothing || read == BlockRead::Part;
}

enum class SweepDirection { Forward, Backward };

struct PieceRead {
    std::vector<BlockRead> blocks;
    // Bytes beyond the piece (after it going forward, before it going backward) to leave for a
    // later pass because errors came in a row.
    int64_t skipBytes = 0;
};

// Reads the piece at byteOffset into `data`: blocks of blockBytes, the last one shorter when
// data.size() is no multiple of it. `stop` is asked before a single block is read, with the block's
// place in the piece: when it says true, that block and the ones after it are Skipped.
PieceRead readPieceRescuing(const SourceReader& read, uint64_t byteOffset, std::span<uint8_t> data,
                            int64_t blockBytes, SweepDirection direction, ErrorSkip& skip,
                            const std::function<bool(std::size_t block)>& stop);

}  // namespace sectorama
