// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of faildisk (see faildisk.cpp for its syntax).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace faildisk {

struct Range {
    uint64_t begin = 0;
    uint64_t end = 0;  // exclusive
};

struct Options {
    std::string image;
    std::string mountPoint;
    std::vector<Range> bad;
    uint32_t failDelayMs = 0;
    uint32_t goodDelayMs = 0;
    std::string log;  // empty: no log
    bool healOnWrite = false;
    bool fsyncErofs = false;
    uint64_t sectorSize = 512;  // the unit a write must cover whole to heal
};

// Nothing when the arguments are wrong; `error` then says why.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace faildisk
