// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/sector_ranges.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sectorama {

namespace {

// The cast to unsigned char is required because std::isspace is undefined for negative char
// values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts only a whole unsigned decimal number once surrounding blanks are trimmed. Empty text, a
// sign, trailing characters and values past uint64_t all give nullopt.
std::optional<uint64_t> parseNumber(std::string_view s) {
    s = trim(s);
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

// Splits the text at commas. Each item is either "N" or "N-M" with M not below N. For example,
// "2048-2111, 90000" yields {2048, 2111} and {90000, 90000}. Empty items such as in "5,,6", or
// after a trailing comma, are refused, as are "5-" and "9-5".
std::optional<SectorRanges> SectorRanges::parse(std::string_view text, std::string* problem) {
    SectorRanges ranges;
    // Text made only of blanks is the empty set; it is not an empty item.
    if (trim(text).empty()) return ranges;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        const auto dash = item.find('-');
        const auto first = parseNumber(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : parseNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first) {
            if (problem != nullptr) *problem = "bad sector range '" + std::string(item) + "'";
            return std::nullopt;
        }
        ranges.add(*first, *last);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return ranges;
}

// Re-sorts the whole list after each addition, which keeps ranges ordered by their first sector.
// Overlaps are not merged.
void SectorRanges::add(uint64_t first, uint64_t last) {
    ranges_.push_back({first, last});
    std::sort(ranges_.begin(), ranges_.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
}

void SectorRanges::addShifted(const SectorRanges& other, uint64_t offset) {
    for (const Range& r : other.ranges_) add(r.first + offset, r.last + offset);
}

// Ranges are sorted by their first sector, so the scan can stop at the first range that starts
// past `last`. For ranges 10-20 and 15-30, with first 12 and count 5, the window is 12-16 and the
// hit is 12.
std::optional<uint64_t> SectorRanges::firstHit(uint64_t first, uint64_t count) const {
    if (count == 0) return std::nullopt;
    const uint64_t last = first + count - 1;
    std::optional<uint64_t> hit;
    for (const Range& r : ranges_) {
        if (r.first > last) break;
        if (r.last >= first) {
            const uint64_t candidate = std::max(r.first, first);
            if (!hit || candidate < *hit) hit = candidate;
        }
    }
    return hit;
}

// Widens the byte span to the sectors it touches and counts the bytes before the first listed one.
// For example, at 1000 with count 100 covers sectors 1-2. If sector 2 is listed, the fault is at
// byte 1024 and the result is 24. A hit in the sector containing `at` gives 0.
uint64_t SectorRanges::bytesBeforeHit(uint64_t at, uint64_t count) const {
    constexpr uint64_t kSector = 512;
    if (count == 0) return 0;
    const uint64_t firstSector = at / kSector;
    const uint64_t lastSector = (at + count - 1) / kSector;
    const auto hit = firstHit(firstSector, lastSector - firstSector + 1);
    if (!hit) return count;
    const uint64_t faultByte = *hit * kSector;
    return faultByte > at ? faultByte - at : 0;
}

}  // namespace sectorama
