// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/rescue_read.h"

#include <algorithm>

namespace sectorama {

namespace {

BlockRead outcomeOf(std::size_t got, std::size_t wanted) {
    return got == wanted ? BlockRead::Whole : got == 0 ? BlockRead::Nothing : BlockRead::Part;
}

}  // namespace

PieceRead readPieceRescuing(const SourceReader& read, uint64_t byteOffset, std::span<uint8_t> data,
                            int64_t blockBytes, SweepDirection direction, ErrorSkip& skip,
                            const std::function<bool(std::size_t block)>& stop) {
    const auto block = static_cast<std::size_t>(blockBytes);
    const std::size_t count = (data.size() + block - 1) / block;
    const auto blockSpan = [&](std::size_t b) {
        return data.subspan(b * block, std::min(block, data.size() - b * block));
    };
    PieceRead out;
    out.blocks.assign(count, BlockRead::Skipped);
    if (count == 0) return out;
    // The whole piece at once; whatever arrived from its start is good.
    const std::size_t got = read(byteOffset, data);
    const std::size_t whole = got == data.size() ? count : got / block;
    std::fill_n(out.blocks.begin(), whole, BlockRead::Whole);
    if (whole == count) {
        skip.good();
        return out;
    }
    if (got > 0) skip.good();
    // A single block, or failures in a row: the failed part of the piece is left untrimmed as a
    // whole, and the sweep skips on.
    if (count == 1 || skip.inErrors()) {
        std::fill(out.blocks.begin() + static_cast<std::ptrdiff_t>(whole), out.blocks.end(),
                  BlockRead::Nothing);
        if (got % block != 0) out.blocks[whole] = BlockRead::Part;
        out.skipBytes = skip.failed();
        return out;
    }
    // The first failure after good reads: block by block, in the sweep's direction.
    const bool forward = direction == SweepDirection::Forward;
    for (std::size_t i = 0; i < count - whole; ++i) {
        const std::size_t b = forward ? whole + i : count - 1 - i;
        if (stop(b)) break;
        const std::span<uint8_t> piece = blockSpan(b);
        const std::size_t arrived = read(byteOffset + b * block, piece);
        out.blocks[b] = outcomeOf(arrived, piece.size());
        if (out.blocks[b] == BlockRead::Whole) {
            skip.good();
            continue;
        }
        out.skipBytes = skip.failed();
        if (out.skipBytes > 0) {
            // Failures in a row: the rest of the piece is left untrimmed (the read over the whole
            // piece failed), so that no later sweep reads its bad sectors once more.
            for (std::size_t j = i + 1; j < count - whole; ++j)
                out.blocks[forward ? whole + j : count - 1 - j] = BlockRead::Nothing;
            break;
        }
    }
    return out;
}

}  // namespace sectorama
