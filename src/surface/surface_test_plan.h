// SPDX-License-Identifier: GPL-3.0-or-later
// What a surface test run is asked to do, and where its reads go. The settings are taken once,
// when a run starts; positions are 64-bit sector numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rescue/map_text.h"
#include "views/messages.h"

namespace sectorama {

enum class SurfaceTestKind { Quick, Full };

struct SurfaceTestSettings {
    SurfaceTestKind kind = SurfaceTestKind::Quick;
    bool readWrite = false;     // full test only
    int64_t blockSectors = 64;  // full test only, 1 to 64
    std::string diskNumber;     // as the disk list shows it ("2")
    MapOrigin mapOrigin;        // who ran the full test, for its rescue map's comment lines
    bool scrape = true;         // full test only: false stops the rescue after trimming
    int retries = 0;            // full test only: passes over the unreadable sectors at the end
};

inline constexpr int64_t kMaxTestBlockSectors = 64;
inline constexpr const char* kBlockSizeRefused =
    "The block size must be a whole number of sectors from 1 to 64.";

// The block size typed or chosen in the list: a whole number from 1 to 64, blanks around it
// allowed; nullopt for anything else.
std::optional<int64_t> testBlockSize(std::string_view text);

// The same, with the warning shown when the text is refused.
std::optional<int64_t> testBlockSizeOrWarn(std::string_view text, Messages& messages);

// A read/write full test writes every block back: before it starts, the user is asked (a warning
// with Ok and Cancel) and only Ok lets it go on. True when the run may start; the other tests
// write nothing and ask nothing.
bool readWriteTestConfirmed(const SurfaceTestSettings& settings, Messages& messages);

// "Next >>" needs a disk: false, with the warning shown, when the disk list's text is empty.
bool diskChosenOrWarn(std::string_view diskText, Messages& messages);

// The quick test: up to 10,000 passes, each reading one piece from the head of the disk and one
// from its tail, 128 sectors each.
inline constexpr int64_t kQuickPasses = 10000;
inline constexpr int64_t kQuickPieceSectors = 128;

// A piece to read; a piece of 0 sectors lies outside the disk and is skipped.
struct QuickPiece {
    int64_t firstSector = 0;
    int64_t sectors = 0;
    bool operator==(const QuickPiece&) const = default;
};

struct QuickPass {
    QuickPiece head;
    QuickPiece tail;
};

// The pieces of the pass that follows `passesDone` passes on a disk of `diskSectors` sectors:
// the head at 128 x passesDone, the tail at S - 128 x (passesDone + 1), each clipped to the disk.
QuickPass quickPass(int64_t diskSectors, int64_t passesDone);

}  // namespace sectorama
