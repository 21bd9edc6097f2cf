// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>

#include "damage/damage_listing.h"

namespace sectorama {
namespace {

// Sets only path, part, byte count and ranges; mftRecord, note and folder keep their defaults.
DamagedFile entry(const std::string& path, DamagedPart part, int64_t bytes,
                  std::vector<ByteRange> offsets) {
    DamagedFile file;
    file.path = path;
    file.part = part;
    file.unreadableBytes = bytes;
    file.offsets = std::move(offsets);
    return file;
}

// One FAT path appears twice, damaged in data and in its entry, and contains double quotes.
// Another FAT path starts with '='. The NTFS file carries MFT record 42 and a note, and each
// volume adds one structure or problem.
std::vector<VolumeDamage> sample() {
    DamageReport fat;
    fat.kind = VolumeKind::Fat32;
    const std::string report = "/DOCS/report \"final\".doc";
    fat.files = {
        entry(report, DamagedPart::Data, 1024, {{0, 512}, {4096, 4608}}),
        entry(report, DamagedPart::Entry, 32, {{70000, 70032}}),
        entry("/=SUM(A1)", DamagedPart::Data, 512, {{512, 1024}}),
    };
    fat.structures = {{"free space", 2048, "Nothing is lost there."}};
    DamageReport ntfs;
    ntfs.kind = VolumeKind::Ntfs;
    ntfs.files = {entry("/Users/a.txt", DamagedPart::Entry, 1024, {{8192, 9216}})};
    ntfs.files[0].mftRecord = 42;
    ntfs.files[0].note = "size unknown";
    ntfs.problems = {"A FAT chain runs in a circle at cluster 7."};
    return {{"c:", fat}, {"disk 1, partition 2", ntfs}};
}

TEST(DamageListing, RowsNameWhatIsDamagedAndWhere) {
    const std::vector<DamageRow> rows = damageRows(sample());
    // Four rows: one per DamagedFile, three on FAT and one on NTFS, so the doubled path gives two
    // rows.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].damaged, "data");
    // Ranges are half-open: {0, 512} prints as 0-511.
    EXPECT_EQ(rows[0].offsets, "0-511, 4096-4607");
    EXPECT_EQ(rows[1].damaged, "directory entry");
    EXPECT_EQ(rows[3].damaged, "MFT record");
    // A note follows the ranges after "; ".
    EXPECT_EQ(rows[3].offsets, "8192-9215; size unknown");
    // A file damaged in its data and its entry counts once.
    EXPECT_EQ(damagedEntryCount(sample()), 3);
    // Structures read "<volume> <structure>: <bytes> unreadable bytes. <meaning>"; problems read
    // "<volume>: <problem>".
    EXPECT_EQ(damageRemarks(sample()),
              (std::vector<std::string>{
                  "c: free space: 2048 unreadable bytes. Nothing is lost there.",
                  "disk 1, partition 2: A FAT chain runs in a circle at cluster 7."}));
}

TEST(DamageListing, CsvQuotesEveryNameAndDisarmsFormulas) {
    const std::string csv = damageListingCsv(sample());
    // The header comes first, and rows end in CRLF.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Volume,Path,Unreadable bytes,Damaged,Offsets");
    // Text fields are quoted and inner quotes doubled; the byte count stays unquoted.
    EXPECT_NE(
        csv.find("\"c:\",\"/DOCS/report \"\"final\"\".doc\",1024,\"data\",\"0-511, 4096-4607\""),
        std::string::npos)
        << csv;
    // A path is never a formula, though one starting with '/' is safe already; a volume name or
    // a note starting with '=' is not.
    std::vector<VolumeDamage> hostile = sample();
    hostile[0].volume = "=HYPERLINK(\"x\")";
    // The leading apostrophe sits inside the quotes, before the '='.
    EXPECT_NE(damageListingCsv(hostile).find("\"'=HYPERLINK(\"\"x\"\")\""), std::string::npos);
}

TEST(DamageListing, TextSaysHowManyAndListsEveryRowAndRemark) {
    const std::string text = damageListingText(sample());
    // The first line gives the entry count (3), not the row count (4).
    EXPECT_EQ(text.substr(0, text.find('\n')), "Damaged files: 3");
    EXPECT_NE(text.find("disk 1, partition 2\t/Users/a.txt\t1024 bytes\tMFT record\t8192-9215"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("A FAT chain runs in a circle at cluster 7.\n"), std::string::npos);
}

}  // namespace
}  // namespace sectorama
