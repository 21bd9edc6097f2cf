// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frame_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace sectorama {
namespace {

// Defaulted equality compares all four fields, so map comparisons check every coordinate.
struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};

// Keys the boxes by element name, so the comparisons below ignore the order frameLayout returns;
// order is tested separately.
std::map<std::string, Box> layoutByName(FrameVariant variant, int W, int H) {
    std::map<std::string, Box> boxes;
    for (const ElementBox& box : frameLayout(variant, W, H)) {
        boxes[std::string(box.name)] = {box.left, box.top, box.width, box.height};
    }
    return boxes;
}

// Lets googletest print a Box in failure messages.
void PrintTo(const Box& box, std::ostream* os) {
    *os << "(" << box.left << ", " << box.top << ", " << box.width << " x " << box.height << ")";
}

// In a 467 x 285 window the corners are 19 wide and 30 tall. The title bar runs from 19 to the
// right edge (448 = 467 - 19), the side borders are 285 - 60 = 225 tall, the bottom bar is 467 -
// 38 = 429 wide, and close sits at 467 - 22 = 445. The title label's size is given as -1.
TEST(FrameLayout, EveryElementOfAToolWindowOf467By285) {
    const std::map<std::string, Box> expected{
        {"lblTitle", {16, 7, -1, -1}},
        {"imgTitleLeft", {0, 0, 19, 30}},
        {"imgTitleMain", {19, 0, 448, 30}},
        {"imgTitleRight", {448, 0, 19, 30}},
        {"imgWindowLeft", {0, 30, 19, 225}},
        {"imgWindowRight", {448, 30, 19, 225}},
        {"imgWindowBottom", {19, 255, 429, 30}},
        {"imgWindowBottomLeft", {0, 255, 19, 30}},
        {"imgWindowBottomRight", {448, 255, 19, 30}},
        {"imgTitleClose", {445, 8, 13, 13}},
    };
    EXPECT_EQ(layoutByName(FrameVariant::Tool, 467, 285), expected);
}

// The main window has the tool window's 10 elements plus help and minimise. The buttons sit 17
// apart from close at 527 - 22 = 505, and every edge offset is the same as in the tool window.
TEST(FrameLayout, TheMainWindowOf527By453AddsHelpAndMinimise) {
    const std::map<std::string, Box> boxes = layoutByName(FrameVariant::Main, 527, 453);
    EXPECT_EQ(boxes.size(), 12u);
    EXPECT_EQ(boxes.at("imgTitleHelp"), (Box{471, 8, 13, 13}));
    EXPECT_EQ(boxes.at("imgTitleMinimize"), (Box{488, 8, 13, 13}));
    EXPECT_EQ(boxes.at("imgTitleClose"), (Box{505, 8, 13, 13}));
    EXPECT_EQ(boxes.at("imgTitleMain"), (Box{19, 0, 508, 30}));
    EXPECT_EQ(boxes.at("imgWindowBottom"), (Box{19, 423, 489, 30}));
    EXPECT_EQ(boxes.at("imgWindowRight"), (Box{508, 30, 19, 393}));
}

// The same offsets hold at 659 x 566: close at 659 - 22 = 637, help two steps of 17 further left
// at 603, bottom corner at 566 - 30 = 536, and left border 566 - 60 = 506 tall.
TEST(FrameLayout, PositionsFollowAnySizeAsAt120DotsPerInch) {
    // The main window measures 659 x 566 pixels on a 120 dpi screen.
    const std::map<std::string, Box> boxes = layoutByName(FrameVariant::Main, 659, 566);
    EXPECT_EQ(boxes.at("imgTitleClose"), (Box{637, 8, 13, 13}));
    EXPECT_EQ(boxes.at("imgTitleHelp"), (Box{603, 8, 13, 13}));
    EXPECT_EQ(boxes.at("imgWindowBottomRight"), (Box{640, 536, 19, 30}));
    EXPECT_EQ(boxes.at("imgWindowLeft"), (Box{0, 30, 19, 506}));
}

TEST(FrameLayout, StacksTitleAndButtonsAboveTheBarAndCornersAboveBorders) {
    std::vector<std::string> order;
    for (const ElementBox& box : frameLayout(FrameVariant::Main, 527, 453))
        order.emplace_back(box.name);
    // Gives an element's index in the list. The assertions treat a later index as stacked above an
    // earlier one.
    const auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    for (const char* bar : {"imgTitleLeft", "imgTitleMain", "imgTitleRight"}) {
        for (const char* above :
             {"lblTitle", "imgTitleClose", "imgTitleMinimize", "imgTitleHelp"}) {
            EXPECT_LT(at(bar), at(above)) << bar << " under " << above;
        }
    }
    EXPECT_LT(at("imgWindowBottom"), at("imgWindowBottomLeft"));
    EXPECT_LT(at("imgWindowLeft"), at("imgWindowBottomLeft"));
    EXPECT_LT(at("imgWindowRight"), at("imgWindowBottomRight"));
    // The title bar reaches under the right title corner, so the corner must come after it to
    // cover the overlap.
    EXPECT_LT(at("imgTitleMain"), at("imgTitleRight"));
}

TEST(RoundRegion, CoversTheWholeWindowWithCornersRoundedBy24) {
    // One half-open span [left, right) per pixel row, with the corners cut by a circle of radius
    // 12.
    const std::vector<RowSpan> rows = roundRegionRows(527, 453);
    ASSERT_EQ(rows.size(), 453u);
    // Corner rows are cut symmetrically; from row 12 to row H - 13 the whole width belongs.
    EXPECT_EQ(rows[0], (RowSpan{9, 518}));
    EXPECT_EQ(rows[452], (RowSpan{9, 518}));
    // Rows 11 through 440 (= 452 - 12) are full width; only the twelve rows at the top and at the
    // bottom are cut.
    EXPECT_EQ(rows[11], (RowSpan{0, 527}));
    EXPECT_EQ(rows[12], (RowSpan{0, 527}));
    EXPECT_EQ(rows[440], (RowSpan{0, 527}));
    for (std::size_t y = 1; y < 12; ++y) {
        EXPECT_LE(rows[y].left, rows[y - 1].left) << "row " << y;
        EXPECT_EQ(rows[y].left, 527 - rows[y].right) << "row " << y;
        // The cut grows no smaller going up, is the same on both sides, and is mirrored from top
        // to bottom.
        EXPECT_EQ(rows[y], rows[452 - y]) << "row " << y;
    }
}

TEST(RoundRegion, APixelBelongsWhenItsCentreIsInsideTheCornerCircle) {
    const std::vector<RowSpan> rows = roundRegionRows(100, 100);
    for (int y = 0; y < 12; ++y) {
        // Row 0 has dy = 11.5, so x qualifies when (11.5 - x)² ≤ 144 - 132.25 = 11.75, that is x ≥
        // 8.07. The first pixel is 9, matching rows[0].left in the previous test.
        const double dy = 12 - (y + 0.5);
        const int left = rows[static_cast<std::size_t>(y)].left;
        const auto inside = [&](int x) {
            return (12 - (x + 0.5)) * (12 - (x + 0.5)) + dy * dy <= 144.0;
        };
        EXPECT_TRUE(inside(left)) << "row " << y;
        if (left > 0) {
            // The pixel just left of the span must fail the test, so the span starts exactly where
            // the circle begins.
            EXPECT_FALSE(inside(left - 1)) << "row " << y;
        }
    }
}

TEST(RoundRegion, SmallOrEmptyWindows) {
    EXPECT_TRUE(roundRegionRows(0, 10).empty());
    // A window shorter than the two corners still gets one non-empty span per row.
    const std::vector<RowSpan> rows = roundRegionRows(10, 4);
    ASSERT_EQ(rows.size(), 4u);
    for (const RowSpan& row : rows) EXPECT_LT(row.left, row.right);
}

TEST(RoundHalfEven, RoundsTiesToTheEvenNeighbour) {
    // 658.75 is 527 × 120 / 96 and rounds to the 659 width used above. Ties go to the even value:
    // 565.5 and 566.5 both round to 566, 0.5 to 0 and 1.5 to 2.
    const std::pair<double, int> cases[] = {{658.75, 659}, {565.5, 566}, {566.5, 566},
                                            {0.5, 0},      {1.5, 2},     {527.0, 527}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

}  // namespace
}  // namespace sectorama
