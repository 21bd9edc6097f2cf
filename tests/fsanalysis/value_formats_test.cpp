// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/value_formats.h"

#include <gtest/gtest.h>

namespace sectorama {
namespace {

TEST(HexText, WritesUpperCaseDigitsPaddedOnlyToAPositiveWidth) {
    struct Case {
        int16_t width;
        uint32_t value;
        const char* text;
    };
    for (const Case& c :
         {Case{2, 0xF8, "F8"}, Case{2, 0x0A, "0A"}, Case{0, 0x1234ABCD, "1234ABCD"},
          Case{0, 0x00012345, "12345"}, Case{0, 0x9ABCDEF0, "9ABCDEF0"}, Case{0, 0, "0"},
          Case{4, 1, "0001"}, Case{-3, 0xA, "A"}, Case{1, 0x123, "123"}}) {
        EXPECT_EQ(hexText(c.width, c.value), c.text) << c.value;
    }
}

TEST(GigaText, FollowsThePatternWithTheLocaleSeparator) {
    struct Case {
        double sectors;
        const char* point;
        const char* text;
    };
    for (const Case& c : {
             Case{156296322, ".", "74.53 Gb"},
             Case{156296322, ",", "74,53 Gb"},
             Case{0, ".", ". Gb"},  // no digit at all: the separator alone
             Case{0, ",", ", Gb"},
             Case{2097152, ".", "1. Gb"},    // a whole number keeps the separator
             Case{20971520, ".", "10. Gb"},  // an integer zero is not a trailing fraction zero
             Case{1048576, ".", ".5 Gb"},    // no leading zero, trailing zero dropped
             Case{2621440, ".", "1.25 Gb"},
             Case{262144, ".", ".13 Gb"},  // 0.125: half away from zero
             Case{10485, ".", ". Gb"},     // below half a hundredth
             Case{2097152.0 * 1234.999, ".", "1235. Gb"},
             Case{-2097152, ".", "-1. Gb"},
         }) {
        EXPECT_EQ(gigaText(c.sectors, c.point), c.text) << c.sectors;
    }
}

TEST(BytesText, KeepsEveryByteAsAWindows1252Character) {
    const uint8_t oem[] = {'M', 'S', 'W', 'I', 'N', '4', '.', '1'};
    EXPECT_EQ(bytesText(oem), "MSWIN4.1");
    const uint8_t padded[] = {'N', 'O', ' ', 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' '};
    EXPECT_EQ(bytesText(padded), "NO NAME    ");
    const uint8_t odd[] = {0x80, 0x00, 0xE9, 0x9F, 0x81};
    EXPECT_EQ(bytesText(odd), std::string("\xE2\x82\xAC\0\xC3\xA9\xC5\xB8\xC2\x81", 10));
}

TEST(WordHelpers, SplitAndWidenSixteenBitFields) {
    EXPECT_EQ(unsignedWord(-1), 65535);
    EXPECT_EQ(unsignedWord(-32768), 32768);
    EXPECT_EQ(loByte(0x0180), 0x80);
    EXPECT_EQ(hiByte(0x0180), 0x01);
}

}  // namespace
}  // namespace sectorama
