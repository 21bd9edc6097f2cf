// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/rescue_progress_text.h"

#include <cstdio>

namespace sectorama {

namespace {

// Names the pass that opens the line; a retry pass carries its number, so retry 2 reads "Retry 2".
// A pass value outside the four cases falls through to "Rescue".
std::string passName(const RescueProgress& progress) {
    switch (progress.pass) {
        case RescuePass::Copying:
            return "Copying";
        case RescuePass::Trimming:
            return "Trimming";
        case RescuePass::Scraping:
            return "Scraping";
        case RescuePass::Retrying:
            return "Retry " + std::to_string(progress.retry);
    }
    return "Rescue";
}

}  // namespace

std::string byteSizeText(uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    // Below 1024 the count is exact in bytes. From there the value is divided by 1024 once per
    // unit, stopping at TiB, so larger sizes stay in TiB.
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    // Whole values and values of 100 or more get no decimal: 98304 bytes gives "96 KiB". Others
    // keep one: 1536 bytes gives "1.5 KiB".
    if (value >= 100.0 || value == static_cast<double>(static_cast<uint64_t>(value))) {
        std::snprintf(text, sizeof text, "%.0f %s", value, kUnits[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    }
    return text;
}

std::string rescueProgressText(const RescueProgress& progress) {
    std::string text = passName(progress);
    // With no known total there is no percentage. The int cast truncates, so 999 of 1000 bytes
    // shows 99%.
    if (progress.totalBytes > 0) {
        const auto percent = static_cast<int>(100.0 * static_cast<double>(progress.doneBytes) /
                                              static_cast<double>(progress.totalBytes));
        text += ": " + std::to_string(percent) + "%";
    }
    text += ", bad areas " + byteSizeText(progress.badBytes) + ", last good read " +
            std::to_string(progress.secondsSinceGoodRead) + " s ago";
    return text;
}

}  // namespace sectorama
