// SPDX-License-Identifier: GPL-3.0-or-later
// Sets of sectors given as "2048-2111, 90000": where reads or writes of a virtual device fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sectorama {

class SectorRanges {
  public:
    struct Range {
        uint64_t first;
        uint64_t last;  // inclusive
    };

    // Parses a comma-separated list of sectors and inclusive ranges; empty text is the empty set.
    // nullopt with a problem text when it is malformed.
    static std::optional<SectorRanges> parse(std::string_view text, std::string* problem);

    void add(uint64_t first, uint64_t last);
    // The ranges moved by `offset` sectors (a volume's ranges seen from its disk).
    void addShifted(const SectorRanges& other, uint64_t offset);
    // The first listed sector in [first, first + count), if any.
    std::optional<uint64_t> firstHit(uint64_t first, uint64_t count) const;
    // How many of `count` bytes from byte `at` lie before the first listed sector (512 bytes each).
    uint64_t bytesBeforeHit(uint64_t at, uint64_t count) const;
    bool empty() const { return ranges_.empty(); }
    // Sorted by their first sector; they may overlap as they were given.
    const std::vector<Range>& ranges() const { return ranges_; }

  private:
    std::vector<Range> ranges_;  // sorted by first
};

}  // namespace sectorama
