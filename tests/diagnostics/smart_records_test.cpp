// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the drive's replies: identity texts as the drive pads them, the 30 table entries with
// the whole raw value, and the checksums.
#include <gtest/gtest.h>

#include "diagnostics/smart_records.h"
#include "support/smart_fixtures.h"

namespace sectorama {
namespace {

using test::IdentifyFields;
using test::identifySector;

// Each case pairs an input with its expected output and streams the input so a failure names it.
// "abc" becoming "ba " shows that a lone last character is replaced by a blank, not dropped, so
// the length is kept. The case with a zero byte shows that zero is swapped like any other byte and
// does not end the text.
TEST(SwapPairs, ExchangesEveryPairAndBlanksALastOddCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"TS13", "ST31"},
        {"abc", "ba "},
        {"a", " "},
        {"", ""},
        {std::string("A\0B", 3), std::string("\0A ", 3)}};
    for (const auto& [in, out] : cases) EXPECT_EQ(swapPairs(in), out) << in;
}

TEST(DriveIdentity, TextsKeepTheirPaddingAndZeroCharactersWhereTheyAre) {
    IdentifyFields fields;
    fields.model = "ST3500418AS";  // padded with 29 blanks by the drive
    // The leading blanks and the zero byte must come back in their places. The 10 blanks added in
    // the expectation below bring the serial to 20 characters, which shows the field keeps the
    // drive's padding.
    fields.serial = std::string("  5VM\0ABCD", 10);
    fields.firmware = "CC38";
    fields.cylinders = 16383;
    fields.heads = 16;
    fields.sectorsPerTrack = 63;
    const DriveIdentity id = decodeIdentity(identifySector(fields));
    EXPECT_EQ(id.model, "ST3500418AS" + std::string(29, ' '));
    EXPECT_EQ(id.serialNumber, std::string("  5VM\0ABCD", 10) + std::string(10, ' '));
    // Firmware comes back 8 characters wide: "CC38" followed by four blanks.
    EXPECT_EQ(id.firmware, "CC38    ");
    EXPECT_EQ(id.cylinders, 16383);
    EXPECT_EQ(id.heads, 16);
    EXPECT_EQ(id.sectorsPerTrack, 63);
}

TEST(DriveIdentity, TakesOnlyTheFirst256BytesAndReadsShortDataAsZeros) {
    test::Sector sector = identifySector({"MODEL", "SERIAL", "FW"});
    // Every byte past the first 256 is set to 0xFF. The model still decodes with blanks, so
    // nothing beyond byte 256 is read.
    std::fill(sector.begin() + 256, sector.end(), uint8_t{0xFF});
    const DriveIdentity whole = decodeIdentity(sector);
    EXPECT_EQ(whole.model, "MODEL" + std::string(35, ' '));

    // A 50-byte span ends inside the firmware field. Words 23-24 are bytes 46-49, so "FW" and two
    // blanks are read and the missing bytes read as zeros. The model lies wholly past the end, so
    // it comes back as 40 zeros.
    const DriveIdentity cut = decodeIdentity(std::span(sector).first(50));
    EXPECT_EQ(cut.serialNumber, "SERIAL" + std::string(14, ' '));
    EXPECT_EQ(cut.firmware, "FW  " + std::string(4, '\0'));  // words 23-24 present, 25-26 not
    EXPECT_EQ(cut.model, std::string(40, '\0'));
}

TEST(DriveIdentity, BytesAbove127BecomeLatin1Characters) {
    const DriveIdentity id = decodeIdentity(identifySector({"M\xE9", "", ""}));
    // Byte 0xE9 comes back as the two UTF-8 bytes C3 A9. Each byte above 127 is taken as a Latin-1
    // code point and encoded again.
    EXPECT_EQ(id.model.substr(0, 3), "M\xC3\xA9");
}

TEST(AttributeTable, DecodesAllThirtyEntriesWithEmptyOnesAndTheWhole48BitRaw) {
    // Unset slots stay value-initialised, so decoding must return them equal to a default entry.
    // Entry 29 checks the last slot and a raw value that uses all 48 bits.
    std::vector<AttributeEntry> entries(30);
    entries[0] = {1, 0x000F, 117, 99, 158512904};
    entries[2] = {5, 0x0033, 100, 100, 300};
    entries[29] = {194, 0x0022, 38, 45, 0xABCDEF123456};
    const AttributeTable table = decodeAttributes(test::attributeSector(entries));
    // All 30 slots are compared, not only the set ones, so a shifted or dropped entry shows.
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(table[i], entries[i]) << "entry " << i;
}

TEST(ThresholdTable, DecodesIdAndThresholdOfEveryEntry) {
    std::vector<ThresholdEntry> entries(30);
    entries[0] = {1, 6};
    entries[17] = {201, 0};
    // Thresholds 0 and 255 check both ends of the byte, and 29 is the last slot.
    entries[29] = {250, 255};
    const ThresholdTable table = decodeThresholds(test::thresholdSector(entries));
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(table[i], entries[i]) << "entry " << i;
}

TEST(SmartChecksum, TheSectorMustSumToZero) {
    const test::Sector good = test::attributeSector(test::sampleAttributes());
    EXPECT_TRUE(smartChecksumOk(good));
    EXPECT_FALSE(smartChecksumOk(test::withBadChecksum(good)));
    // The same bytes cut to 511 fail, so a short sector is refused rather than summed as far as it
    // goes.
    EXPECT_FALSE(smartChecksumOk(std::span(good).first(511)));
}

TEST(SmartChecksum, IdentifyDataAreCheckedOnlyWhenTheySignTheirChecksum) {
    const test::Sector signed_ = identifySector(test::sampleIdentity());
    EXPECT_TRUE(identifyChecksumOk(signed_));
    EXPECT_FALSE(identifyChecksumOk(test::withBadChecksum(signed_)));

    IdentifyFields unsignedFields = test::sampleIdentity();
    // With the checksum unsigned, even a corrupted sector passes: the check applies only to data
    // that sign their checksum.
    unsignedFields.checksum = false;
    EXPECT_TRUE(identifyChecksumOk(test::withBadChecksum(identifySector(unsignedFields))));
}

}  // namespace
}  // namespace sectorama
