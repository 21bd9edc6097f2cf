// SPDX-License-Identifier: GPL-3.0-or-later
// Which command a command line names, the command groups ("image" of "image create"), and the
// command meant when it names none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace sectorama::cli {

struct CommandMatch {
    const Command* command = nullptr;  // nullptr when the words name none
    std::size_t wordCount = 0;         // how many of the words are the command's own
};

// The command whose words start `words`, the longest where several do.
CommandMatch matchCommand(const std::vector<std::string>& words);

// True for the first word of the commands of more than one word: "image", "mbr", ...
bool isCommandGroup(std::string_view word);

// "unknown command 'imgae'; did you mean 'image create'?" for words that name no command: the
// unknown word (with its group when the group is known), and the command nearest to what was
// typed by edit distance, when it is near enough to be a slip.
std::string unknownCommandText(const std::vector<std::string>& words);

}  // namespace sectorama::cli
