// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_parse.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "rescue/map_text.h"

namespace sectorama {

namespace {

// ddrescue holds positions in signed 64-bit numbers.
constexpr uint64_t kLargestPosition = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
// Space, tab, carriage return, vertical tab and form feed split words, so a CRLF line parses like
// an LF one.
constexpr std::string_view kBlanks = " \t\r\v\f";

// The words before any comment.
std::vector<std::string_view> wordsOf(std::string_view line) {
    // "0x0  +  1  # note" gives the three words "0x0", "+" and "1".
    std::vector<std::string_view> words;
    for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;
         at = line.find_first_not_of(kBlanks, at)) {
        const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
        // '#' starts a comment only at the start of a word; in "a#b" it stays part of the word.
        if (line[at] == '#') break;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// As ddrescue reads numbers: 0x hexadecimal, a leading 0 octal, else decimal; no sign.
std::optional<uint64_t> numberOf(std::string_view word) {
    int base = 10;
    // "0x" by itself is too short for hex: it falls into the octal branch, leaves "x", and is
    // refused. "0" is decimal 0, and "010" is octal 8.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    } else if (word.size() > 1 && word[0] == '0') {
        base = 8;
        word.remove_prefix(1);
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // Refused: empty digits, a sign or any trailing character, overflow, and values above the
    // int64 maximum.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size() ||
        value > kLargestPosition) {
        return std::nullopt;
    }
    return value;
}

// The first line that has words must be the status line; every line after it is a block line.
class Parser {
  public:
    // An empty text when the line was taken, else the problem.
    std::string line(const std::vector<std::string_view>& words) {
        return statusRead_ ? area(words) : status(words);
    }
    bool statusRead() const { return statusRead_; }
    RescueMap& map() { return map_; }

  private:
    std::string status(const std::vector<std::string_view>& words) {
        const char* expected =
            "the status line is malformed (expected \"POSITION STATUS\" or \"POSITION STATUS "
            "PASS\")";
        if (words.size() < 2) return expected;
        const auto position = numberOf(words[0]);
        if (!position) return expected;
        // The status must be a single character that runPhaseOf knows.
        const auto phase = words[1].size() == 1 ? runPhaseOf(words[1][0]) : std::nullopt;
        if (!phase) return "unknown current status \"" + std::string(words[1]) + "\"";
        if (words.size() > 2) {
            const auto pass = numberOf(words[2]);
            // The pass must be from 1 to INT32_MAX, so the cast to uint32_t keeps its value.
            if (!pass || *pass == 0 || *pass > std::numeric_limits<int32_t>::max())
                return "the current pass is not a whole number from 1 on";
            map_.pass = static_cast<uint32_t>(*pass);
        }
        // The map is changed only after every check on the line has passed.
        map_.currentPositionBytes = *position;
        map_.phase = *phase;
        statusRead_ = true;
        return {};
    }

    std::string area(const std::vector<std::string_view>& words) {
        if (words.size() < 3) return "a block line needs POSITION SIZE STATUS";
        const auto position = numberOf(words[0]);
        if (!position) return "the block's position is not a number";
        const auto size = numberOf(words[1]);
        if (!size) return "the block's size is not a number";
        // A block of size 0 is refused.
        if (*size == 0) return "the block is empty (size 0)";
        const auto status = words[2].size() == 1 ? areaStatusOf(words[2][0]) : std::nullopt;
        if (!status) return "unknown block status \"" + std::string(words[2]) + "\"";
        // Written as a subtraction so the test cannot overflow: at max - 10, a size of 11 is
        // refused and a size of 10 is accepted.
        if (*size > kLargestPosition - *position)
            return "the block ends past the largest position a map can hold";
        // The first block may start anywhere; each later block must start exactly where the one
        // before it ends.
        if (!map_.areas.empty() && *position != map_.areas.back().endBytes()) {
            return "the block does not start where the one before ends (at " +
                   mapNumberText(map_.areas.back().endBytes()) + ")";
        }
        appendArea(map_.areas, {*position, *size, *status});
        return {};
    }

    RescueMap map_;
    bool statusRead_ = false;
};

}  // namespace

std::string MapParse::message() const {
    if (line <= 0) return problem;
    return "line " + std::to_string(line) + ": " + problem;
}

MapParse parseRescueMap(std::string_view text) {
    Parser parser;
    int64_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::vector<std::string_view> words = wordsOf(line);
        // Blank and comment-only lines are skipped but still counted, so line numbers match the
        // file.
        if (words.empty()) continue;
        std::string problem = parser.line(words);
        // Parsing stops at the first bad line, and no partial map is returned.
        if (!problem.empty()) return {std::nullopt, number, std::move(problem)};
    }
    if (!parser.statusRead())
        return {std::nullopt, 0, "no status line: the file is empty or holds only comments"};
    return {std::move(parser.map()), 0, {}};
}

}  // namespace sectorama
