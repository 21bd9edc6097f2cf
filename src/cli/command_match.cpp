// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_match.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace sectorama::cli {

namespace {

// Splits on whitespace, so "image create" gives {"image", "create"} and an empty string gives no
// words at all.
std::vector<std::string> splitWords(const char* words) {
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Levenshtein distance: insertions, deletions and substitutions of one character.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // Keeps a single row of the distance table: row[j] is the distance from the first i characters
    // of a to the first j of b, starting at 0..|b|, the cost of building each prefix of b from
    // nothing.
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal keeps the previous row's value at j-1 before it is overwritten; it is the cost
        // of matching or substituting a[i-1] with b[j-1]. A swap counts as two substitutions, so
        // "imgae" to "image" is 2.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The first `count` words, joined by blanks.
std::string joined(const std::vector<std::string>& words, std::size_t count) {
    // A count beyond the number of words is clipped, so joined({"imgae"}, 2) is just "imgae".
    std::string text;
    for (std::size_t i = 0; i < std::min(count, words.size()); ++i)
        text += (i == 0 ? "" : " ") + words[i];
    return text;
}

}  // namespace

// A command counts only when all its words equal the leading words given; the strict > keeps the
// first of equally long matches. "image create x" gives image create with wordCount 2, while
// "image" alone matches nothing because no command is that one word.
CommandMatch matchCommand(const std::vector<std::string>& words) {
    CommandMatch match;
    for (const Command& c : commands()) {
        const auto own = splitWords(c.words);
        if (own.size() <= words.size() && std::equal(own.begin(), own.end(), words.begin()) &&
            own.size() > match.wordCount)
            match = {&c, own.size()};
    }
    return match;
}

// Scans the whole table on each call; single-word commands such as "disks" never make their word a
// group.
bool isCommandGroup(std::string_view word) {
    return std::any_of(commands().begin(), commands().end(), [&](const Command& c) {
        const auto own = splitWords(c.words);
        return own.size() > 1 && own.front() == word;
    });
}

std::string unknownCommandText(const std::vector<std::string>& words) {
    // Two words are quoted only when the first is a known group: "image crate" is reported as
    // 'image crate', "imgae create" as 'imgae'.
    const std::size_t given = words.size() > 1 && isCommandGroup(words.front()) ? 2 : 1;
    std::string text = "unknown command '" + joined(words, given) + "'";
    const Command* nearest = nullptr;
    std::size_t best = 0;
    for (const Command& c : commands()) {
        // Each command is measured against as many typed words as it has, so "imgae create" is
        // compared whole with "image create" (distance 2) but only as "imgae" with "disks".
        const std::size_t distance =
            editDistance(joined(words, splitWords(c.words).size()), c.words);
        // The strict < keeps the earliest command in table order when distances tie.
        if (nearest == nullptr || distance < best) {
            nearest = &c;
            best = distance;
        }
    }
    // Further than half the command's length it is another word, not a slip.
    if (nearest != nullptr && best * 2 <= std::string_view(nearest->words).size())
        text += std::string("; did you mean '") + nearest->words + "'?";
    return text;
}

}  // namespace sectorama::cli
