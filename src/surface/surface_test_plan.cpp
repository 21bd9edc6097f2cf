// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/surface_test_plan.h"

#include <algorithm>
#include <cctype>

#include "device/device_paths.h"
#include "diagnostics/smart_texts.h"

namespace sectorama {

namespace {

// Clips a 128-sector piece starting at `first` to the disk. A start below 0 moves to 0, and an end
// past the disk moves back to it. A piece with nothing left inside gets 0 sectors at `start`, and
// the pass skips it. Example: first = -28 on a 100-sector disk gives start 0 and end min(100, 100)
// = 100, so 100 sectors.
QuickPiece clipped(int64_t first, int64_t diskSectors) {
    const int64_t start = std::max<int64_t>(first, 0);
    const int64_t end = std::min(first + kQuickPieceSectors, diskSectors);
    if (end <= start) return {start, 0};
    return {start, end - start};
}

}  // namespace

std::optional<int64_t> testBlockSize(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Three or more characters can never be 1 to 64, so they are refused before any digit is read.
    // This also holds `value` to at most 99.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        // Only the digits 0 to 9 pass: a sign, a decimal point or a blank between digits refuses
        // the whole text.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // 0 and 65 to 99 pass the digit check but are refused here; "07" gives 7 and is accepted.
    if (value < 1 || value > kMaxTestBlockSectors) return std::nullopt;
    return value;
}

std::optional<int64_t> testBlockSizeOrWarn(std::string_view text, Messages& messages) {
    const std::optional<int64_t> size = testBlockSize(text);
    if (!size) messages.show(kBlockSizeRefused, MsgIcon::Warning);
    return size;
}

bool readWriteTestConfirmed(const SurfaceTestSettings& settings, Messages& messages) {
    // A quick test, or a full test that only reads, writes nothing, so it starts without a
    // question.
    if (settings.kind != SurfaceTestKind::Full || !settings.readWrite) return true;
    return messages.show("Every block of " + diskPath(settings.diskNumber) +
                             " will be read and written back in place; sectors that cannot be "
                             "read are overwritten with bytes 0xF6.",
                         MsgIcon::Warning, {}, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

bool diskChosenOrWarn(std::string_view diskText, Messages& messages) {
    if (diskText.empty()) messages.show(std::string(kSelectDiskFirst), MsgIcon::Warning);
    return !diskText.empty();
}

QuickPass quickPass(int64_t diskSectors, int64_t passesDone) {
    // A negative size counts as an empty disk, so both pieces are clipped to 0 sectors.
    diskSectors = std::max<int64_t>(diskSectors, 0);
    // On a 1000-sector disk after 3 passes, the head is at 384 and the tail at 1000 - 512 = 488,
    // 128 sectors each. After 7 passes the head is 896 to 1000 (104 sectors), and the tail at -24
    // is clipped to sectors 0 to 104.
    return {clipped(kQuickPieceSectors * passesDone, diskSectors),
            clipped(diskSectors - kQuickPieceSectors * (passesDone + 1), diskSectors)};
}

}  // namespace sectorama
