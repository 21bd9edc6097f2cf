// SPDX-License-Identifier: GPL-3.0-or-later
// The report's lines and summary, as the command line and the window's log show them.
#include <gtest/gtest.h>

#include "damage/damage_text.h"

namespace sectorama {
namespace {

TEST(DamageText, LinesAndSummary) {
    DamageReport report;
    report.kind = VolumeKind::Fat32;
    // Positional fields: path, folder flag, part, unreadable bytes, ranges, MFT record and note.
    // Two entries, "/" and "/docs/sub", are folders.
    report.files = {
        {"/",
         true,
         DamagedPart::Data,
         0,
         {},
         std::nullopt,
         "its entries past byte 512 are unknown"},
        {"/docs/a.txt", false, DamagedPart::Data, 1024, {{0, 512}, {4096, 4608}}, std::nullopt, ""},
        {"/docs/LONGNA~1.TXT",
         false,
         DamagedPart::Entry,
         512,
         {{8192, 8704}},
         std::nullopt,
         "named by its short name"},
        {"/docs/sub", true, DamagedPart::Data, 32, {{64, 96}}, std::nullopt, "entries lost"},
        {"/big.bin", false, DamagedPart::FolderIndex, 4096, {{0, 4096}}, 42, ""},
    };
    report.structures = {{"free space", 1, "nothing lost"}};
    report.problems = {"/x: a cycle"};
    // Folder paths gain a trailing '/' unless they are "/". Entry and folder-index damage say "on
    // the volume". Empty ranges drop "at", a note follows "; ", a count of 1 reads "byte", and
    // structures and problems come after the files.
    EXPECT_EQ(damageReportLines(report),
              (std::vector<std::string>{
                  "/: folder entries, 0 bytes unreadable; its entries past byte 512 are unknown",
                  "/docs/a.txt: data, 1024 bytes unreadable at 0-511, 4096-4607",
                  "/docs/LONGNA~1.TXT: directory entry, 512 bytes unreadable on the volume at "
                  "8192-8703; named by its short name",
                  "/docs/sub/: folder entries, 32 bytes unreadable at 64-95; entries lost",
                  "/big.bin: folder index (MFT record 42), 4096 bytes unreadable on the volume at "
                  "0-4095",
                  "free space: 1 byte unreadable: nothing lost",
                  "problem: /x: a cycle",
              }));
    // Three files and two folders from the folder flags, plus one structure and one problem.
    EXPECT_EQ(damageSummary(report),
              "3 files and 2 folders damaged, 1 other area unreadable, 1 problem found");

    // A default report has no lines and its own summary.
    const DamageReport clean;
    EXPECT_TRUE(damageReportLines(clean).empty());
    EXPECT_EQ(damageSummary(clean), "No file or folder damaged");
    DamageReport failed;
    failed.failure = "the volume's first sector is no FAT or NTFS boot sector";
    EXPECT_EQ(damageReportLines(failed),
              (std::vector<std::string>{
                  "No report: the volume's first sector is no FAT or NTFS boot sector"}));
    // With a failure, the summary is that single line.
    EXPECT_EQ(damageSummary(failed), damageReportLines(failed)[0]);
}

}  // namespace
}  // namespace sectorama
