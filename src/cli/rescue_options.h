// SPDX-License-Identifier: GPL-3.0-or-later
// The options that say how far a rescue goes, shared by image create, disk copy and the full
// surface test: --no-scrape, --retries N and (where a run can be carried on) --resume.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rescue/run_map.h"

namespace sectorama::cli {

inline constexpr int kMostRetries = 1000;

struct RescueArgs {
    RescueChoice choice;
    std::vector<std::string> rest;       // the other words, in their order
    std::optional<std::string> problem;  // a bad --retries count, or --resume where there is none
};

// Takes the options out of `args`; `resumable`: --resume is one of them.
RescueArgs takeRescueOptions(const std::vector<std::string>& args, bool resumable);

}  // namespace sectorama::cli
