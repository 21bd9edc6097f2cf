// SPDX-License-Identifier: GPL-3.0-or-later
// A colour the program shows, as the core names it; the windows turn it into their own.
#pragma once

#include <cstdint>

namespace sectorama {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace sectorama
