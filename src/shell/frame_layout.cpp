// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frame_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sectorama {
namespace {

// perW * W + perH * H + offset
struct Term {
    int perW;
    int perH;
    int offset;
    // For example, fromW(-19) at W = 400 gives 381, and px(30) gives 30 at any size.
    int at(int W, int H) const { return perW * W + perH * H + offset; }
};

constexpr Term px(int value) {
    return {0, 0, value};
}
constexpr Term fromW(int offset) {
    return {1, 0, offset};
}
constexpr Term fromH(int offset) {
    return {0, 1, offset};
}
// -1 at every size, which ElementBox reads as "the element keeps its own size".
constexpr Term kOwn = px(-1);

struct Rule {
    std::string_view name;
    Term left, top, width, height;
    // Set for the help and minimise buttons, which the Tool variant drops.
    bool mainOnly;
};

// The right end piece lies above the middle piece that reaches the right edge, so the rounded
// corner stays visible; corners lie above borders; text and buttons above the title bar.
constexpr std::array<Rule, 12> kRules{{
    {"imgTitleMain", px(19), px(0), fromW(-19), px(30), false},
    {"imgTitleLeft", px(0), px(0), px(19), px(30), false},
    {"imgTitleRight", fromW(-19), px(0), px(19), px(30), false},
    {"imgWindowLeft", px(0), px(30), px(19), fromH(-60), false},
    {"imgWindowRight", fromW(-19), px(30), px(19), fromH(-60), false},
    {"imgWindowBottom", px(19), fromH(-30), fromW(-38), px(30), false},
    {"imgWindowBottomLeft", px(0), fromH(-30), px(19), px(30), false},
    {"imgWindowBottomRight", fromW(-19), fromH(-30), px(19), px(30), false},
    {"lblTitle", px(16), px(7), kOwn, kOwn, false},
    {"imgTitleHelp", fromW(-56), px(8), px(13), px(13), true},
    {"imgTitleMinimize", fromW(-39), px(8), px(13), px(13), true},
    {"imgTitleClose", fromW(-22), px(8), px(13), px(13), false},
}};

}  // namespace

// Boxes come out in kRules order, which is the stacking order. Main gives all 12 rules and Tool
// gives 10.
std::vector<ElementBox> frameLayout(FrameVariant variant, int W, int H) {
    std::vector<ElementBox> boxes;
    for (const Rule& rule : kRules) {
        if (rule.mainOnly && variant != FrameVariant::Main) continue;
        boxes.push_back({rule.name, rule.left.at(W, H), rule.top.at(W, H), rule.width.at(W, H),
                         rule.height.at(W, H)});
    }
    return boxes;
}

std::vector<RowSpan> roundRegionRows(int W, int H, int ellipse) {
    std::vector<RowSpan> rows;
    if (W <= 0 || H <= 0) return rows;
    // The corner radius is half the ellipse, capped by the smaller side. For example, W = H = 10
    // with ellipse 24 gives radius 5.
    const double radius = std::min({ellipse, W, H}) / 2.0;
    rows.reserve(static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y) {
        // Pixel centres are tested, so row 0 is measured at 0.5.
        const double centre = y + 0.5;
        double dy = 0;
        // dy is how far the row's centre lies inside a top or bottom corner band; rows between the
        // bands keep dy = 0 and full width.
        if (centre < radius) dy = radius - centre;
        if (centre > H - radius) dy = centre - (H - radius);
        int left = 0;
        if (dy > 0) {
            // The inset is the distance from the edge to the arc at this height, and max guards
            // the square root against a slightly negative argument. For example, with radius 12,
            // row 0 has dy = 11.5 and inset ≈ 8.57, so left = ceil(8.07) = 9.
            const double inset = radius - std::sqrt(std::max(0.0, radius * radius - dy * dy));
            left = static_cast<int>(std::ceil(inset - 0.5));
        }
        // The right end mirrors the left, so row 0 above spans [9, W-9).
        rows.push_back({left, W - left});
    }
    return rows;
}

int roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed:
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace sectorama
