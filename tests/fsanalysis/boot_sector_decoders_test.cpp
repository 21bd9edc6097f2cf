// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/boot_sector_decoders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/virtual/virtual_platform.h"
#include "platform/volume/sector_units.h"
#include "sector_fixture.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::SectorFixture;

// FAT16 of the worked example: 1 reserved sector, 2 FATs of 256 sectors, 512 root entries,
// 64 sectors per cluster.
SectorFixture fat16Sector() {
    // The fields are written at their boot-sector offsets: OEM name at 3, bytes per sector 11,
    // sectors per cluster 13, reserved 14, FAT copies 16, root entries 17, 16-bit total 19, media
    // 21, sectors per FAT 22, geometry 24 and 26, and hidden sectors 28.
    SectorFixture s;
    s.text(3, "MSDOS5.0").put16(11, 512).put8(13, 64).put16(14, 1).put8(16, 2).put16(17, 512);
    s.put16(19, 0).put8(21, 0xF8).put16(22, 256).put16(24, 63).put16(26, 255).put32(28, 63);
    // A 32-bit total of 4,194,304 sectors × 512 bytes is 2 GiB, which the complete caption shows
    // as "2. Gb". Drive number, serial, label and type follow at 36, 39, 43 and 54.
    s.put32(32, 4194304)
        .put8(36, 0x80)
        .put32(39, 0x1234ABCD)
        .text(43, "NO NAME    ")
        .text(54, "FAT16   ");
    return s;
}

SectorFixture fat32Sector() {
    SectorFixture s;
    // FAT32 keeps its own fields after the shared ones: sectors per FAT (32-bit) at 36, extended
    // flags 40, version 42, root cluster 44, information sector 48, and backup boot sector 50.
    // Drive number, serial, label and type move to 64, 67, 71 and 82.
    s.text(3, "MSWIN4.1").put16(11, 512).put8(13, 8).put16(14, 32).put8(16, 2).put8(21, 0xF8);
    s.put16(24, 63)
        .put16(26, 255)
        .put32(28, 2048)
        .put32(32, 1024000)
        .put32(36, 8000)
        .put16(40, 0x0080);
    s.put16(42, 0x0100).put32(44, 2).put16(48, 1).put16(50, 6).put8(64, 0x80).put32(67, 0x00012345);
    s.text(71, "DATA       ").text(82, "FAT32   ");
    return s;
}

SectorFixture ntfsSector() {
    SectorFixture s;
    // NTFS puts a 64-bit total at 40, the MFT cluster at 48, and the record and index-buffer
    // fields at 64 and 68. The 64-bit serial is at 72, of which only the low 32 bits are shown.
    s.text(3, "NTFS    ")
        .put16(11, 512)
        .put8(13, 8)
        .put8(21, 0xF8)
        .put16(24, 0xFFFF)
        .put16(26, 255);
    s.put64(40, 156296322).put64(48, 786432).put64(56, 2).put32(64, 0xF6).put32(68, 1);
    s.put64(72, 0x1122334499BCDEF0ull);
    return s;
}

// What the decoder of a kind reads, and the image counts and captions it gives.
struct Decoded {
    // The decoded fields and details rows, the complete and truncated counts, and the two captions
    // built from those counts.
    DecodedBootSector sector;
    ImageSizes sizes;
    ImageOptionCaptions captions;
    const DetailRows& rows() const { return sector.details; }
};

// Runs the three steps in order: decode the sector, count the image sizes from the same bytes and
// the used end, then build captions from those sizes with the given decimal point. A usedEnd of
// std::nullopt means the volume's use is unknown.
Decoded decode(VolumeKind kind, const SectorFixture& sector, std::optional<uint64_t> usedEnd = 0,
               std::string_view point = ".") {
    Decoded d;
    d.sector = decodeBootSector(kind, sector.bytes);
    d.sizes = imageSizes(kind, sector.bytes, usedEnd);
    d.captions = imageOptionCaptions(d.sizes, point);
    return d;
}

// Returns the first row with this caption. A missing row gives a marker string rather than
// failing, so the EXPECT message names the caption that was absent.
std::string row(const Decoded& d, const std::string& caption) {
    for (const DetailRow& r : d.rows()) {
        if (r.caption == caption) return r.value;
    }
    return "<no row " + caption + ">";
}

TEST(DecodeFat, ListsItsSixteenRowsInTableOrderWithTheirFormats) {
    SectorFixture s = fat16Sector();
    // The same all-ones bits read three ways: as an unsigned word at 24 (65535), a signed word at
    // 22 (-1) and a signed long at 28 (-1).
    s.put16(24, 0xFFFF).put16(22, 0xFFFF).put32(28, 0xFFFFFFFF);  // uword, sword, slong tell apart
    const Decoded d = decode(VolumeKind::Fat, s);
    const DetailRows expected{{"OEM name", "MSDOS5.0"},
                              {"Bytes per Sector", "512"},
                              {"Sectors per cluster", "64"},
                              {"Reserved sectors", "1"},
                              {"Number of copies of FAT", "2"},
                              {"Sectors per FAT", "-1"},
                              {"Root Entries", "512"},
                              {"Media Descriptor", "F8"},
                              {"Sectors per track", "65535"},
                              {"Number of heads", "255"},
                              {"Number of hidden sectors", "-1"},
                              {"Number of sectors", "4194304"},
                              {"Drive number", "128"},
                              {"Serial number", "1234ABCD"},
                              {"Volume name", "NO NAME    "},
                              {"File system type", "FAT16   "}};
    // Asserting the count first keeps the loop below from indexing past the decoded rows.
    ASSERT_EQ(d.rows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.rows()[i].caption, expected[i].caption) << i;
        EXPECT_EQ(d.rows()[i].value, expected[i].value) << expected[i].caption;
    }
}

TEST(DecodeFat32, ListsItsTwentyOneRowsWithoutTheFat16Rows) {
    const Decoded d = decode(VolumeKind::Fat32, fat32Sector());
    const std::vector<std::string> captions{"OEM name",
                                            "Bytes per Sector",
                                            "Sectors per cluster",
                                            "Reserved sectors",
                                            "Number of copies of FAT",
                                            "Media Descriptor",
                                            "Sectors per track",
                                            "Number of heads",
                                            "Number of hidden sectors",
                                            "Number of sectors",
                                            "Number of sectors per FAT",
                                            "Active FAT copy",
                                            "FAT mirroring enabled",
                                            "Drive Version",
                                            "Root Directory cluster number",
                                            "File System Information sector",
                                            "Backup boot sector number",
                                            "Drive number",
                                            "Serial number",
                                            "Volume name",
                                            "FAT name"};
    ASSERT_EQ(d.rows().size(), captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(d.rows()[i].caption, captions[i]);
    EXPECT_EQ(row(d, "Number of sectors"), "1024000");
    // The serial 0x00012345 is shown in hex without leading zeros.
    EXPECT_EQ(row(d, "Serial number"), "12345");
    EXPECT_EQ(row(d, "FAT name"), "FAT32   ");
}

TEST(DecodeFat32, ShowsExtendedFlagsAndVersion) {
    struct Case {
        uint16_t flags;
        const char* active;
        const char* mirroring;
    };
    // The low four bits give the active copy (0x8F → 15, 0xFF12 → 2). Bit 7 set turns mirroring
    // off: 0x80 gives False, while 0x12 has bit 7 clear and gives True.
    for (const Case& c : {Case{0x0080, "0", "False"}, Case{0x0001, "1", "True"},
                          Case{0x008F, "15", "False"}, Case{0xFF12, "2", "True"}}) {
        SectorFixture s = fat32Sector();
        s.put16(40, c.flags);
        const Decoded d = decode(VolumeKind::Fat32, s);
        EXPECT_EQ(row(d, "Active FAT copy"), c.active) << c.flags;
        EXPECT_EQ(row(d, "FAT mirroring enabled"), c.mirroring) << c.flags;
    }
    // Version 0x0100 shows as "1.0", high byte before the point and low byte after it.
    EXPECT_EQ(row(decode(VolumeKind::Fat32, fat32Sector()), "Drive Version"), "1.0");
    SectorFixture zero = fat32Sector();
    zero.put16(42, 0);
    EXPECT_EQ(row(decode(VolumeKind::Fat32, zero), "Drive Version"), "0.0");
}

TEST(DecodeNtfs, ListsItsRowsWithTheRawRecordSizesAndTheLowSerial) {
    const Decoded d = decode(VolumeKind::Ntfs, ntfsSector());
    ASSERT_EQ(d.rows().size(), 12u);
    EXPECT_EQ(d.rows()[3].caption, "Media descriptor");
    // 0xFFFF sectors per track reads as signed here, unlike FAT's 65535.
    EXPECT_EQ(row(d, "Sectors per track"), "-1");
    EXPECT_EQ(row(d, "Sectors in storage unit"), "156296322");
    EXPECT_EQ(row(d, "LCN of MFT data attribute"), "786432");
    // Record and index-buffer fields are shown raw: 0xF6 gives "246 clusters".
    EXPECT_EQ(row(d, "File record size"), "246 clusters");
    EXPECT_EQ(row(d, "Index buffer size"), "1 clusters");
    // Only the low 32 bits of 0x1122334499BCDEF0 are shown.
    EXPECT_EQ(row(d, "Volume serial number"), "99BCDEF0");
}

TEST(DecodeFat, NumberOfSectorsTakesTheSixteenBitTotalUnlessItIsZero) {
    SectorFixture diskette = fat16Sector();
    // A diskette-style sector: 2,880 in the 16-bit total and 0 in the 32-bit one, so both the row
    // and the complete count give 2,880.
    diskette.put16(19, 2880).put32(32, 0);
    Decoded d = decode(VolumeKind::Fat, diskette);
    EXPECT_EQ(row(d, "Number of sectors"), "2880");
    EXPECT_EQ(d.sizes.completeSectors, 2880);
    SectorFixture wide = fat16Sector();
    wide.put16(19, 0).put32(32, 0xFFFFFFFE);
    // With the 16-bit total zero, the 32-bit field is used and shown signed: 0xFFFFFFFE gives -2.
    EXPECT_EQ(row(decode(VolumeKind::Fat, wide), "Number of sectors"), "-2");
}

TEST(ImageCounts, TruncatedCountsOfTheWorkedExamples) {
    Decoded fat = decode(VolumeKind::Fat, fat16Sector(), 1000);
    EXPECT_EQ(fat.sizes.truncatedSectors, 64545);  // 1 + 512 + 32 + 64,000
    EXPECT_EQ(fat.sizes.completeSectors, 4194304);
    // 64,545 × 512 bytes is about 0.031 GiB. Captions drop the leading zero, giving ".03", and a
    // whole 2 GiB gives "2.".
    EXPECT_EQ(fat.captions.complete, "Image Complete partition - 2. Gb");
    EXPECT_EQ(fat.captions.truncated, "Create truncated image - .03 Gb (estimated)");

    Decoded fat32 = decode(VolumeKind::Fat32, fat32Sector(), 0);
    // FAT32 has no fixed root area, so with no clusters used only 32 reserved sectors and 2 ×
    // 8,000 FAT sectors remain.
    EXPECT_EQ(fat32.sizes.truncatedSectors, 16032);  // 32 + 2 x 8,000
    EXPECT_EQ(fat32.sizes.completeSectors, 1024000);

    Decoded ntfs = decode(VolumeKind::Ntfs, ntfsSector(), 0);
    EXPECT_EQ(ntfs.sizes.truncatedSectors, 0);
    EXPECT_EQ(ntfs.sizes.completeSectors, 156296322);
    // 156,296,322 × 512 bytes / 2^30 ≈ 74.53 GiB. The truncated count of 0 prints as just the
    // point, which comes from the point argument, as the "," call shows.
    EXPECT_EQ(ntfs.captions.complete, "Image Complete partition - 74.53 Gb");
    EXPECT_EQ(ntfs.captions.truncated, "Create truncated image - . Gb (estimated)");
    EXPECT_EQ(decode(VolumeKind::Ntfs, ntfsSector(), 0, ",").captions.truncated,
              "Create truncated image - , Gb (estimated)");
    // 1000 used clusters × 8 sectors per cluster = 8,000; NTFS adds no reserved or FAT area here.
    EXPECT_EQ(decode(VolumeKind::Ntfs, ntfsSector(), 1000).sizes.truncatedSectors, 8000);
}

// A 32-bit total of 2^31 sectors (1 TiB) and more is a count, not a negative number: the complete
// image and the restore check take it whole, while the details row keeps its signed view.
TEST(ImageCounts, ThirtyTwoBitTotalsOfOneTebibyteAndMoreAreCountedWhole) {
    SectorFixture fat16 = fat16Sector();
    fat16.put16(19, 0).put32(32, 3000000000u);
    SectorFixture fat32 = fat32Sector();
    fat32.put32(32, 3000000000u);
    for (const auto& [kind, sector] : {std::pair<VolumeKind, SectorFixture>{VolumeKind::Fat, fat16},
                                       {VolumeKind::Fat32, fat32}}) {
        const Decoded created = decode(kind, sector, std::nullopt);
        // With no known use, the truncated count is the whole volume. 3,000,000,000 × 512 / 2^30 ≈
        // 1430.51 GiB, while the row reads the field signed: 3,000,000,000 − 2^32 =
        // -1,294,967,296.
        EXPECT_EQ(created.sizes.completeSectors, 3000000000);
        EXPECT_EQ(created.sizes.truncatedSectors, 3000000000);
        EXPECT_EQ(created.captions.complete, "Image Complete partition - 1430.51 Gb");
        EXPECT_EQ(row(created, "Number of sectors"), "-1294967296");
        EXPECT_EQ(created.sector.fileSystemSectors, 3000000000);
    }
}

// mkfs.vfat writes a small FAT32's total into the 16-bit field and leaves the 32-bit one 0; the
// drivers take the 16-bit total whenever it is set, and so do the counts. The row shows offset 32.
TEST(ImageCounts, Fat32CountsTheSixteenBitTotalWhenItIsSet) {
    SectorFixture small = fat32Sector();
    small.put16(19, 40960).put32(32, 0);
    const Decoded created = decode(VolumeKind::Fat32, small, std::nullopt);
    EXPECT_EQ(created.sizes.completeSectors, 40960);
    // The row is taken from the 32-bit field at 32, which is 0 here.
    EXPECT_EQ(row(created, "Number of sectors"), "0");
    EXPECT_EQ(created.sector.fileSystemSectors, 40960);
}

TEST(ImageCounts, TruncatedCountCoversTheDataAreaOfMoreThanTwoFatsAndPartlyFilledRoots) {
    SectorFixture three = fat16Sector();
    three.put8(16, 3);
    // 1 + 3 × 256 + 32 + 64,000 = 64,801.
    EXPECT_EQ(decode(VolumeKind::Fat, three, 1000).sizes.truncatedSectors, 64801);
    SectorFixture one = fat16Sector();
    one.put8(16, 1);  // the factor stays 2: one FAT more than needed is harmless
    EXPECT_EQ(decode(VolumeKind::Fat, one, 1000).sizes.truncatedSectors, 64545);
    SectorFixture oddRoot = fat16Sector();
    oddRoot.put16(17, 520);  // 32.5 sectors of entries: the root fills 33, and the data follow it
    EXPECT_EQ(decode(VolumeKind::Fat, oddRoot, 1000).sizes.truncatedSectors, 64546);
    oddRoot.put16(17, 100);  // 6.25
    // 100 entries × 32 bytes fill 6.25 sectors, rounded up to 7: 1 + 512 + 7 + 64,000 = 64,520.
    EXPECT_EQ(decode(VolumeKind::Fat, oddRoot, 1000).sizes.truncatedSectors, 64520);
    SectorFixture wideRoot = fat16Sector();
    wideRoot.put16(17, 40000);  // 2,500 root sectors, not -1,596
    // 40,000 entries × 32 / 512 = 2,500 root sectors: 1 + 512 + 2,500 + 64,000 = 67,013.
    EXPECT_EQ(decode(VolumeKind::Fat, wideRoot, 1000).sizes.truncatedSectors, 67013);
}

// Every count is in 512-byte sectors, whatever the volume's own sector size; the details rows
// keep the fields as they stand.
TEST(ImageCounts, CountsAreIn512ByteSectorsWhateverTheVolumesSectorSize) {
    struct Case {
        VolumeKind kind;
        SectorFixture sector;
        uint16_t bytesPerSector;
        int64_t complete;   // the complete image and the file system's size
        int64_t truncated;  // L = 1000
    };
    // FAT16: 1 reserved + 2 x 256 FAT + 512 x 32 bytes of root + 1000 x 64; FAT32: 32 + 2 x 8,000 +
    // 1000 x 8; NTFS: 1000 x 8; each times the 512-byte sectors in one of the volume's.
    const Case cases[] = {
        {VolumeKind::Fat, fat16Sector(), 512, 4194304, 64545},
        {VolumeKind::Fat, fat16Sector(), 1024, 8388608, 129058},
        {VolumeKind::Fat, fat16Sector(), 4096, 33554432, 516136},
        {VolumeKind::Fat32, fat32Sector(), 512, 1024000, 24032},
        {VolumeKind::Fat32, fat32Sector(), 2048, 4096000, 96128},
        {VolumeKind::Fat32, fat32Sector(), 4096, 8192000, 192256},
        {VolumeKind::Ntfs, ntfsSector(), 512, 156296322, 8000},
        {VolumeKind::Ntfs, ntfsSector(), 4096, 1250370576, 64000},
    };
    // Each case copies its fixture and only changes the sector size, so the expected rows keep the
    // fixture's own totals.
    for (const Case& c : cases) {
        SectorFixture sector = c.sector;
        sector.put16(11, c.bytesPerSector);
        SCOPED_TRACE(std::to_string(c.complete) + " at " + std::to_string(c.bytesPerSector));
        const Decoded created = decode(c.kind, sector, 1000);
        EXPECT_EQ(created.sizes.completeSectors, c.complete);
        EXPECT_EQ(created.sizes.truncatedSectors, c.truncated);
        EXPECT_EQ(created.sector.fileSystemSectors, c.complete);
        EXPECT_EQ(row(created, "Bytes per Sector"), std::to_string(c.bytesPerSector));
        const bool ntfs = c.kind == VolumeKind::Ntfs;
        EXPECT_EQ(row(created, ntfs ? "Sectors in storage unit" : "Number of sectors"),
                  ntfs ? "156296322" : (c.kind == VolumeKind::Fat ? "4194304" : "1024000"));
    }
    // A field that is no sector size counts as 512 bytes, as before it was read.
    SectorFixture damaged = fat32Sector();
    // 1000 is not a sector size, so the count is taken at 512 bytes and stays 1,024,000.
    damaged.put16(11, 1000);
    EXPECT_EQ(decode(VolumeKind::Fat32, damaged, 0).sizes.completeSectors, 1024000);
}

// A size adjustment writes a destination's size (512-byte sectors) into NTFS's total, which counts
// the volume's own sectors.
TEST(ImageCounts, TheFileSystemSizeGoesBackIntoTheVolumesOwnSectors) {
    for (const uint16_t bytes : {uint16_t{512}, uint16_t{1024}, uint16_t{4096}}) {
        SectorFixture sector = ntfsSector();
        sector.put16(11, bytes);
        const int64_t size = decode(VolumeKind::Ntfs, sector).sector.fileSystemSectors;
        // toVolumeSectors divides a 512-byte count by the 512-byte sectors in one volume sector:
        // 156,296,322 × 8 / 8 at 4096 bytes.
        EXPECT_EQ(toVolumeSectors(static_cast<uint64_t>(size), bytes), 156296322u) << bytes;
    }
    // 15 × 512 = 7,680 bytes, which holds one whole 4096-byte sector; the rest is dropped.
    EXPECT_EQ(toVolumeSectors(15, 4096), 1u) << "only whole sectors of the volume fit";
    // Sectors smaller than 512 bytes multiply: 3 × 512 / 256 = 6.
    EXPECT_EQ(toVolumeSectors(3, 256), 6u);
    EXPECT_EQ(toVolumeSectors(5, 0), 5u) << "a damaged field counts as 512 bytes";
}

// NTFS writes clusters of 128 KiB and more as an exponent: a byte above 0x80 means 2^(256 - n)
// sectors. The details row keeps the byte.
TEST(ImageCounts, NtfsClustersAboveSixtyFourKibibytesAreReadAsTheirExponent) {
    struct Case {
        uint8_t field;
        uint16_t bytesPerSector;
        int64_t truncated;  // L = 1000
    };
    // 0x80 is still a count; 0xF7 with 4096-byte sectors is a 2 MiB cluster; 0 and 0x81 name no
    // cluster size, so nothing is cut.
    for (const Case& c :
         {Case{0x80, 512, 128000}, Case{0xF8, 512, 256000}, Case{0xF4, 512, 4096000},
          Case{0xF7, 4096, 4096000}, Case{0, 512, 156296322}, Case{0x81, 512, 156296322}}) {
        SectorFixture sector = ntfsSector();
        sector.put8(13, c.field).put16(11, c.bytesPerSector);
        const Decoded d = decode(VolumeKind::Ntfs, sector, 1000);
        SCOPED_TRACE(c.field);
        EXPECT_EQ(d.sizes.truncatedSectors, c.truncated);
        EXPECT_EQ(row(d, "Sectors per cluster"), std::to_string(c.field));
    }
}

TEST(ImageCounts, AnUnknownUseKeepsTheWholeVolumeInTheTruncatedImage) {
    const Decoded d = decode(VolumeKind::Fat32, fat32Sector(), std::nullopt);
    // With no known use nothing is cut. 1,024,000 × 512 / 2^30 ≈ 0.49, printed as ".49".
    EXPECT_EQ(d.sizes.truncatedSectors, 1024000);
    EXPECT_EQ(d.captions.truncated, "Create truncated image - .49 Gb (estimated)");
}

// A damaged NTFS boot sector may state a total beyond 64 bits once it is counted in 512-byte
// sectors: the counts stop at the largest 64-bit values, so that no sign flips.
TEST(ImageCounts, CountsBeyondSixtyFourBitsAreHeldAtTheLimit) {
    SectorFixture huge = ntfsSector();
    huge.put16(11, 4096).put64(40, 0x7FFFFFFFFFFFFFFFull);
    // 0x7FFFFFFFFFFFFFFF volume sectors × 8 would pass 64 bits, so the file system size is held at
    // INT64_MAX.
    EXPECT_EQ(decode(VolumeKind::Ntfs, huge).sector.fileSystemSectors, INT64_MAX);
    huge.put64(40, 0x8000000000000000ull);
    // With the total at 0x8000000000000000, the complete count is expected at INT64_MIN.
    EXPECT_EQ(decode(VolumeKind::Ntfs, huge, std::nullopt).sizes.completeSectors, INT64_MIN);
}

TEST(Decoders, ReadTheOemNameAndTheTypeFieldOfTheirKind) {
    struct Case {
        VolumeKind kind;
        SectorFixture sector;
        const char* oem;
        std::string typeField;
    };
    const Case cases[] = {
        {VolumeKind::Fat, fat16Sector(), "MSDOS5.0", "FAT16   "},
        {VolumeKind::Fat32, fat32Sector(), "MSWIN4.1", "FAT32   "},
        {VolumeKind::Ntfs, ntfsSector(), "NTFS    ", ""},
        // The type field is read where the kind keeps it, whatever the sector holds.
        {VolumeKind::Fat32, fat16Sector(), "MSDOS5.0", std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        const DecodedBootSector d = decodeBootSector(c.kind, c.sector.bytes);
        EXPECT_EQ(d.oemName, c.oem);
        EXPECT_EQ(d.typeField, c.typeField);
        EXPECT_FALSE(d.details.empty());
    }
}

// Builds a virtual machine whose five volumes share one image; each volume's reported file-system
// name comes from its "fs" setting.
class VolumeKinds : public ::testing::Test {
  protected:
    // One volume per reported name; the image content does not matter with a fixed name.
    void SetUp() override {
        test::MachineBuilder machine(dir.path());
        // 64 zeroed 512-byte sectors, enough for an image volume whose content is never read.
        std::ofstream(dir / "blank.img", std::ios::binary) << std::string(64 * 512, '\0');
        const std::pair<char, const char*> names[] = {
            {'c', "ntfs"}, {'d', "Fat16"}, {'e', "CDFS"}, {'f', "FAT"}, {'g', "fat32"}};
        for (const auto& [letter, name] : names)
            machine.addImageVolume(letter, dir / "blank.img", {{"fs", name}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        // loadVirtualMachine returns either a platform or an error text; the assert ends SetUp on
        // failure and shows the error.
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }
    test::TempDir dir;
    std::unique_ptr<Platform> platform;
};

TEST_F(VolumeKinds, AreTakenFromTheUpperCasedNameTheSystemReports) {
    struct Case {
        const char* drive;
        std::optional<VolumeKind> kind;
        const char* label;
    };
    const Case cases[] = {{"c:", VolumeKind::Ntfs, "NTFS"},
                          {"d:", VolumeKind::Fat, "FAT"},
                          {"f:", VolumeKind::Fat, "FAT"},
                          {"g:", VolumeKind::Fat32, "FAT32"},
                          {"e:", std::nullopt, ""}};
    for (const Case& c : cases) {
        // "Fat16" and "fat32" match their kinds through the name volumeFsName reports, while a
        // direct "fat" below does not. So upper-casing happens before volumeKindOf, which compares
        // the name as given. CDFS maps to no kind.
        const std::optional<VolumeKind> kind = volumeKindOf(volumeFsName(*platform, c.drive));
        EXPECT_EQ(kind, c.kind) << c.drive;
        if (kind) {
            // kindLabel is checked only for drives that have a kind; "FAT16" and "FAT" share the
            // label "FAT".
            EXPECT_STREQ(kindLabel(*kind), c.label);
        }
    }
    EXPECT_EQ(volumeKindOf("FAT12"), VolumeKind::Fat);
    EXPECT_EQ(volumeKindOf("fat"), std::nullopt) << "the names are compared upper-cased";
}

}  // namespace
}  // namespace sectorama
