// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/error_skip.h"

#include <algorithm>

namespace sectorama {

// minBytes is raised to at least 1 and maxBytes to at least that, so a skip is never zero and
// doubling never goes past a smaller max.
ErrorSkip::ErrorSkip(int64_t minBytes, int64_t maxBytes)
    : minBytes_(std::max<int64_t>(minBytes, 1)),
      maxBytes_(std::max(maxBytes, minBytes_)),
      nextBytes_(minBytes_) {}

void ErrorSkip::good() {
    errorsInRow_ = 0;
    nextBytes_ = minBytes_;
}

int64_t ErrorSkip::failed() {
    // The first failure after good() finds the count at 0 and returns 0. Later failures return the
    // current skip and double it. For example, with min 1 MiB and max 4 MiB, the returns are 0, 1,
    // 2, 4, 4 MiB.
    if (errorsInRow_++ == 0) return 0;
    const int64_t skip = nextBytes_;
    nextBytes_ = std::min(nextBytes_ * 2, maxBytes_);
    return skip;
}

int64_t largestSkipBytes(int64_t sourceBytes, int64_t minBytes) {
    constexpr int64_t kGiB = int64_t{1} << 30;
    minBytes = std::max<int64_t>(minBytes, 1);
    const int64_t largest = std::min(std::max<int64_t>(sourceBytes, 0) / 100, kGiB);
    // For example, a 300 MiB source with minBytes 2 MiB has a hundredth of 3 MiB, which rounds
    // down to 2 MiB.
    return std::max(minBytes, largest / minBytes * minBytes);
}

}  // namespace sectorama
