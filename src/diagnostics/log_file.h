// SPDX-License-Identifier: GPL-3.0-or-later
// The per-drive log files of the S.M.A.R.T. folder as lines of text: one appended whole, or all
// read in turn.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

// Appends `line` (its newline included) to the file, made when missing. The file is not shared
// while the line goes in, so that two programs never interleave their lines. False when nothing
// was written.
bool appendLogLine(Platform& platform, const std::string& path, std::string_view line);

// Hands every line of the file to `take` without its newline; a line longer than `longest` is
// skipped whole. False when the file cannot be opened.
bool readLogLines(Platform& platform, const std::string& path, std::size_t longest,
                  const std::function<void(std::string_view)>& take);

}  // namespace sectorama
