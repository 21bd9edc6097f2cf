// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_filter.h"

#include <gtest/gtest.h>

namespace sectorama {
namespace {

TEST(QtNameFilters, ConvertsEveryDescriptionPatternPair) {
    const struct {
        const char* filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"RAW Image Complete (*.RAWC)|*.RAWC", {"RAW Image Complete (*.RAWC)"}},
        {"RAW Image Complete (*.RAWC)|*.RAWC|RAW Image Truncated (*.RAWT)|*.RAWT",
         {"RAW Image Complete (*.RAWC)", "RAW Image Truncated (*.RAWT)"}},
        // The pattern after the bar is what filters, not the one the description shows.
        {"Images (*.img)|*.RAWC;*.RAWT", {"Images (*.RAWC *.RAWT)"}},
        {"Backups|*.MBF", {"Backups (*.MBF)"}},
        {"All files (*.*)|*.*", {"All files (*)"}},
        {"Both|*.MBF; *.BSB", {"Both (*.MBF *.BSB)"}},
        // A description without its pattern, or nothing at all, gives no filter.
        {"Dangling|", {}},
        {"Lonely", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(qtNameFilters(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace sectorama
