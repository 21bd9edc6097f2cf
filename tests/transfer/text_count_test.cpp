// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "transfer/text_count.h"

namespace sectorama {
namespace {

// Each case carries its own format: under the default one "1,234" reads as 1234 and "12.5" as 12,
// under the German one "1.234" reads as 1234 and "12,5" as 12. A half rounds to the even
// neighbour, so "13.5" gives 14, while "12.50001" is past the half and gives 13. Text that is not
// a number, such as "abc" or "12x", gives 0, and one too large gives INT64_MAX.
TEST(CountFromText, ReadsFieldsAsTheLocaleWritesThemAndRoundsHalvesToEven) {
    const NumericFormat english;
    NumericFormat german;
    german.decimalPoint = ",";
    german.thousandsSeparator = ".";
    struct Case {
        const char* text;
        // Held by reference to english or german, which outlive the loop.
        const NumericFormat& format;
        int64_t expected;
    };
    const Case cases[] = {
        {"", english, 0},
        {"2880", english, 2880},
        {" 100 ", english, 100},
        {"20964761", english, 20964761},
        {"4294967357", english, 4294967357},
        {"1,234", english, 1234},
        {"1.234", german, 1234},
        {"12.5", english, 12},
        {"13.5", english, 14},
        {"12.50001", english, 13},
        {"12.49", english, 12},
        {"12,5", german, 12},
        {"13,5", german, 14},
        {"-3", english, -3},
        {"abc", english, 0},
        {"12x", english, 0},
        {"99999999999999999999999", english, INT64_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countFromText(c.text, c.format), c.expected) << '"' << c.text << '"';
    }
}

// Worked: 512 * 4 + 256 is 4.5 sectors and gives 4, 512 * 5 + 256 is 5.5 and gives 6, one byte
// either side of that half goes up or down as usual, and 10733958144 divides exactly to 20964762.
TEST(RoundedQuotient, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundedQuotient(10733958144, 512), 20964762);
    EXPECT_EQ(roundedQuotient(512 * 4 + 256, 512), 4);
    EXPECT_EQ(roundedQuotient(512 * 5 + 256, 512), 6);
    EXPECT_EQ(roundedQuotient(512 * 5 + 257, 512), 6);
    EXPECT_EQ(roundedQuotient(512 * 5 + 255, 512), 5);
}

}  // namespace
}  // namespace sectorama
