// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "damage/damage_report.h"

namespace sectorama {
namespace {

TEST(UnreadableBytes, RangesAreSortedMergedAndClipped) {
    // The input is unsorted and overlapping. Ranges are half-open, so {0,512} and {512,600} merge
    // into {0,600}, and {1024,1536} and {1500,2048} merge into {1024,2048}. The empty {2000,2000}
    // adds nothing.
    const UnreadableBytes bad({{1024, 1536}, {0, 512}, {512, 600}, {2000, 2000}, {1500, 2048}});
    EXPECT_EQ(bad.ranges(), (std::vector<ByteRange>{{0, 600}, {1024, 2048}}));
    EXPECT_EQ(bad.total(), 600 + 1024);
    EXPECT_EQ(bad.within(500, 1100), (std::vector<ByteRange>{{500, 600}, {1024, 1100}}));
    EXPECT_TRUE(bad.within(600, 1024).empty());
    EXPECT_FALSE(bad.any(600, 1024));
    EXPECT_TRUE(bad.any(599, 600));
    EXPECT_TRUE(bad.any(2047, 4096));
    EXPECT_FALSE(bad.any(2048, 4096));
    EXPECT_FALSE(bad.any(10, 10));
}

}  // namespace
}  // namespace sectorama
