// SPDX-License-Identifier: GPL-3.0-or-later
// Where the drawn frame's elements go in a skinned window of W x H pixels, and the rounded
// outline that clips it. Pure functions so that any size can be checked without a window.
#pragma once

#include <string_view>
#include <vector>

namespace sectorama {

enum class FrameVariant {
    Main,  // help, minimise and close buttons
    Tool,  // close button only
};

// A frame element's box in pixels from the window's top-left corner. A negative width or height
// means the element keeps its own size (the title text is sized to its text).
struct ElementBox {
    std::string_view name;
    int left;
    int top;
    int width;
    int height;
};

// Every element of the variant, in stacking order from the bottom up.
std::vector<ElementBox> frameLayout(FrameVariant variant, int W, int H);

// The corner ellipse of the window outline, in pixels.
inline constexpr int kOutlineEllipse = 24;

// One pixel row of the outline: columns [left, right) belong to the window.
struct RowSpan {
    int left;
    int right;
    bool operator==(const RowSpan&) const = default;
};

// The rows of a W x H rectangle whose corners are rounded by an ellipse x ellipse pixels: a pixel
// belongs to it when its centre lies inside the outline.
std::vector<RowSpan> roundRegionRows(int W, int H, int ellipse = kOutlineEllipse);

// Rounds half to even, as the outline's sizes are rounded from real pixel counts.
int roundHalfEven(double value);

}  // namespace sectorama
