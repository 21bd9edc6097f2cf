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
    SectorFixture s;
    s.text(3, "MSDOS5.0").put16(11, 512).put8(13, 64).put16(14, 1).put8(16, 2).put16(17, 512);
    s.put16(19, 0).put8(21, 0xF8).put16(22, 256).put16(24, 63).put16(26, 255).put32(28, 63);
    s.put32(32, 4194304)
        .put8(36, 0x80)
        .put32(39, 0x1234ABCD)
        .text(43, "NO NAME    ")
        .text(54, "FAT16   ");
    return s;
}

SectorFixture fat32Sector() {
    SectorFixture s;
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

struct Decoded {
    MainState state;
    DetailRows rows;
    std::optional<ImageOptionCaptions> captions;
};

using DecoderFn = std::optional<ImageOptionCaptions> (*)(BootSector, DecoderOutputs&);

Decoded decode(DecoderFn fn, const SectorFixture& sector, Panel shown,
               const std::string& usedEnd = "0", const std::string& point = ".") {
    Decoded d;
    d.state.usedClustersEnd = usedEnd;
    DecoderOutputs out{shown, d.state, d.rows, point};
    d.captions = fn(sector.bytes, out);
    return d;
}

std::string row(const Decoded& d, const std::string& caption) {
    for (const DetailRow& r : d.rows) {
        if (r.caption == caption) return r.value;
    }
    return "<no row " + caption + ">";
}

TEST(DecodeFat, ListsItsSixteenRowsInTableOrderWithTheirFormats) {
    SectorFixture s = fat16Sector();
    s.put16(24, 0xFFFF).put16(22, 0xFFFF).put32(28, 0xFFFFFFFF);  // uword, sword, slong tell apart
    const Decoded d = decode(decodeFat, s, Panel::None);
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
    ASSERT_EQ(d.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.rows[i].caption, expected[i].caption) << i;
        EXPECT_EQ(d.rows[i].value, expected[i].value) << expected[i].caption;
    }
}

TEST(DecodeFat32, ListsItsTwentyOneRowsWithoutTheFat16Rows) {
    const Decoded d = decode(decodeFat32, fat32Sector(), Panel::None);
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
    ASSERT_EQ(d.rows.size(), captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(d.rows[i].caption, captions[i]);
    EXPECT_EQ(row(d, "Number of sectors"), "1024000");
    EXPECT_EQ(row(d, "Serial number"), "12345");
    EXPECT_EQ(row(d, "FAT name"), "FAT32   ");
}

TEST(DecodeFat32, ShowsExtendedFlagsAndVersion) {
    struct Case {
        uint16_t flags;
        const char* active;
        const char* mirroring;
    };
    for (const Case& c : {Case{0x0080, "0", "False"}, Case{0x0001, "1", "True"},
                          Case{0x008F, "15", "False"}, Case{0xFF12, "2", "True"}}) {
        SectorFixture s = fat32Sector();
        s.put16(40, c.flags);
        const Decoded d = decode(decodeFat32, s, Panel::None);
        EXPECT_EQ(row(d, "Active FAT copy"), c.active) << c.flags;
        EXPECT_EQ(row(d, "FAT mirroring enabled"), c.mirroring) << c.flags;
    }
    EXPECT_EQ(row(decode(decodeFat32, fat32Sector(), Panel::None), "Drive Version"), "1.0");
    SectorFixture zero = fat32Sector();
    zero.put16(42, 0);
    EXPECT_EQ(row(decode(decodeFat32, zero, Panel::None), "Drive Version"), "0.0");
}

TEST(DecodeNtfs, ListsItsRowsWithTheRawRecordSizesAndTheLowSerial) {
    const Decoded d = decode(decodeNtfs, ntfsSector(), Panel::None);
    ASSERT_EQ(d.rows.size(), 12u);
    EXPECT_EQ(d.rows[3].caption, "Media descriptor");
    EXPECT_EQ(row(d, "Sectors per track"), "-1");
    EXPECT_EQ(row(d, "Sectors in storage unit"), "156296322");
    EXPECT_EQ(row(d, "LCN of MFT data attribute"), "786432");
    EXPECT_EQ(row(d, "File record size"), "246 clusters");
    EXPECT_EQ(row(d, "Index buffer size"), "1 clusters");
    EXPECT_EQ(row(d, "Volume serial number"), "99BCDEF0");
}

TEST(DecodeFat, NumberOfSectorsTakesTheSixteenBitTotalUnlessItIsZero) {
    SectorFixture diskette = fat16Sector();
    diskette.put16(19, 2880).put32(32, 0);
    Decoded d = decode(decodeFat, diskette, Panel::Create);
    EXPECT_EQ(row(d, "Number of sectors"), "2880");
    EXPECT_EQ(d.state.txtImCompl, "2880");
    SectorFixture wide = fat16Sector();
    wide.put16(19, 0).put32(32, 0xFFFFFFFE);
    EXPECT_EQ(row(decode(decodeFat, wide, Panel::None), "Number of sectors"), "-2");
}

TEST(CreatePanelOutputs, TruncatedCountsOfTheWorkedExamples) {
    Decoded fat = decode(decodeFat, fat16Sector(), Panel::Create, "1000");
    EXPECT_EQ(fat.state.txtImCutt, "64545");  // 1 + 512 + 32 + 64,000
    EXPECT_EQ(fat.state.txtImCompl, "4194304");
    ASSERT_TRUE(fat.captions);
    EXPECT_EQ(fat.captions->Option1, "Image Complete partition - 2. Gb");
    EXPECT_EQ(fat.captions->Option2, "Create truncated image - .03 Gb (estimated)");

    Decoded fat32 = decode(decodeFat32, fat32Sector(), Panel::Create, "0");
    EXPECT_EQ(fat32.state.txtImCutt, "16032");  // 32 + 2 x 8,000
    EXPECT_EQ(fat32.state.txtImCompl, "1024000");

    Decoded ntfs = decode(decodeNtfs, ntfsSector(), Panel::Create, "0");
    EXPECT_EQ(ntfs.state.txtImCutt, "0");
    EXPECT_EQ(ntfs.state.txtImCompl, "156296322");
    EXPECT_EQ(ntfs.captions->Option1, "Image Complete partition - 74.53 Gb");
    EXPECT_EQ(ntfs.captions->Option2, "Create truncated image - . Gb (estimated)");
    EXPECT_EQ(decode(decodeNtfs, ntfsSector(), Panel::Create, "0", ",").captions->Option2,
              "Create truncated image - , Gb (estimated)");
    EXPECT_EQ(decode(decodeNtfs, ntfsSector(), Panel::Create, "1000").state.txtImCutt, "8000");
}

// A 32-bit total of 2^31 sectors (1 TiB) and more is a count, not a negative number: the complete
// image and the restore check take it whole, while the details row keeps its signed view.
TEST(PanelOutputs, ThirtyTwoBitTotalsOfOneTebibyteAndMoreAreCountedWhole) {
    SectorFixture fat16 = fat16Sector();
    fat16.put16(19, 0).put32(32, 3000000000u);
    SectorFixture fat32 = fat32Sector();
    fat32.put32(32, 3000000000u);
    for (const auto& [fn, sector] :
         {std::pair<DecoderFn, SectorFixture>{decodeFat, fat16}, {decodeFat32, fat32}}) {
        const Decoded created = decode(fn, sector, Panel::Create, "");
        EXPECT_EQ(created.state.txtImCompl, "3000000000");
        EXPECT_EQ(created.state.txtImCutt, "3000000000");
        EXPECT_EQ(created.captions->Option1, "Image Complete partition - 1430.51 Gb");
        EXPECT_EQ(row(created, "Number of sectors"), "-1294967296");
        EXPECT_EQ(decode(fn, sector, Panel::Restore).state.DestSize, "3000000000");
    }
}

// mkfs.vfat writes a small FAT32's total into the 16-bit field and leaves the 32-bit one 0; the
// drivers take the 16-bit total whenever it is set, and so do the counts. The row shows offset 32.
TEST(PanelOutputs, Fat32CountsTheSixteenBitTotalWhenItIsSet) {
    SectorFixture small = fat32Sector();
    small.put16(19, 40960).put32(32, 0);
    const Decoded created = decode(decodeFat32, small, Panel::Create, "");
    EXPECT_EQ(created.state.txtImCompl, "40960");
    EXPECT_EQ(row(created, "Number of sectors"), "0");
    EXPECT_EQ(decode(decodeFat32, small, Panel::Restore).state.DestSize, "40960");
}

TEST(CreatePanelOutputs, TruncatedCountCoversTheDataAreaOfMoreThanTwoFatsAndPartlyFilledRoots) {
    SectorFixture three = fat16Sector();
    three.put8(16, 3);
    EXPECT_EQ(decode(decodeFat, three, Panel::Create, "1000").state.txtImCutt, "64801");
    SectorFixture one = fat16Sector();
    one.put8(16, 1);  // the factor stays 2: one FAT more than needed is harmless
    EXPECT_EQ(decode(decodeFat, one, Panel::Create, "1000").state.txtImCutt, "64545");
    SectorFixture oddRoot = fat16Sector();
    oddRoot.put16(17, 520);  // 32.5 sectors of entries: the root fills 33, and the data follow it
    EXPECT_EQ(decode(decodeFat, oddRoot, Panel::Create, "1000").state.txtImCutt, "64546");
    oddRoot.put16(17, 100);  // 6.25
    EXPECT_EQ(decode(decodeFat, oddRoot, Panel::Create, "1000").state.txtImCutt, "64520");
    SectorFixture wideRoot = fat16Sector();
    wideRoot.put16(17, 40000);  // 2,500 root sectors, not -1,596
    EXPECT_EQ(decode(decodeFat, wideRoot, Panel::Create, "1000").state.txtImCutt, "67013");
}

// Every count is in 512-byte sectors, whatever the volume's own sector size; the details rows
// keep the fields as they stand.
TEST(PanelOutputs, CountsAreIn512ByteSectorsWhateverTheVolumesSectorSize) {
    struct Case {
        DecoderFn fn;
        SectorFixture sector;
        uint16_t bytesPerSector;
        const char* complete;   // txtImCompl and DestSize
        const char* truncated;  // L = 1000
    };
    // FAT16: 1 reserved + 2 x 256 FAT + 512 x 32 bytes of root + 1000 x 64; FAT32: 32 + 2 x 8,000 +
    // 1000 x 8; NTFS: 1000 x 8; each times the 512-byte sectors in one of the volume's.
    const Case cases[] = {
        {decodeFat, fat16Sector(), 512, "4194304", "64545"},
        {decodeFat, fat16Sector(), 1024, "8388608", "129058"},
        {decodeFat, fat16Sector(), 4096, "33554432", "516136"},
        {decodeFat32, fat32Sector(), 512, "1024000", "24032"},
        {decodeFat32, fat32Sector(), 2048, "4096000", "96128"},
        {decodeFat32, fat32Sector(), 4096, "8192000", "192256"},
        {decodeNtfs, ntfsSector(), 512, "156296322", "8000"},
        {decodeNtfs, ntfsSector(), 4096, "1250370576", "64000"},
    };
    for (const Case& c : cases) {
        SectorFixture sector = c.sector;
        sector.put16(11, c.bytesPerSector);
        SCOPED_TRACE(std::string(c.complete) + " at " + std::to_string(c.bytesPerSector));
        const Decoded created = decode(c.fn, sector, Panel::Create, "1000");
        EXPECT_EQ(created.state.txtImCompl, c.complete);
        EXPECT_EQ(created.state.txtImCutt, c.truncated);
        EXPECT_EQ(decode(c.fn, sector, Panel::Restore).state.DestSize, c.complete);
        EXPECT_EQ(row(created, "Bytes per Sector"), std::to_string(c.bytesPerSector));
        EXPECT_EQ(
            row(created, c.fn == decodeNtfs ? "Sectors in storage unit" : "Number of sectors"),
            c.fn == decodeNtfs ? "156296322" : (c.fn == decodeFat ? "4194304" : "1024000"));
    }
    // A field that is no sector size counts as 512 bytes, as before it was read.
    SectorFixture damaged = fat32Sector();
    damaged.put16(11, 1000);
    EXPECT_EQ(decode(decodeFat32, damaged, Panel::Create, "0").state.txtImCompl, "1024000");
}

// A size adjustment writes a destination's size (DestSize, 512-byte sectors) into NTFS's total,
// which counts the volume's own sectors.
TEST(PanelOutputs, DestSizeGoesBackIntoTheVolumesOwnSectors) {
    for (const uint16_t bytes : {512, 1024, 4096}) {
        SectorFixture sector = ntfsSector();
        sector.put16(11, bytes);
        const uint64_t destSize =
            std::stoull(decode(decodeNtfs, sector, Panel::Restore).state.DestSize);
        EXPECT_EQ(toVolumeSectors(destSize, bytes), 156296322u) << bytes;
    }
    EXPECT_EQ(toVolumeSectors(15, 4096), 1u) << "only whole sectors of the volume fit";
    EXPECT_EQ(toVolumeSectors(3, 256), 6u);
    EXPECT_EQ(toVolumeSectors(5, 0), 5u) << "a damaged field counts as 512 bytes";
}

// NTFS writes clusters of 128 KiB and more as an exponent: a byte above 0x80 means 2^(256 - n)
// sectors. The details row keeps the byte.
TEST(CreatePanelOutputs, NtfsClustersAboveSixtyFourKibibytesAreReadAsTheirExponent) {
    struct Case {
        uint8_t field;
        uint16_t bytesPerSector;
        const char* truncated;  // L = 1000
    };
    // 0x80 is still a count; 0xF7 with 4096-byte sectors is a 2 MiB cluster; 0 and 0x81 name no
    // cluster size, so nothing is cut.
    for (const Case& c :
         {Case{0x80, 512, "128000"}, Case{0xF8, 512, "256000"}, Case{0xF4, 512, "4096000"},
          Case{0xF7, 4096, "4096000"}, Case{0, 512, "156296322"}, Case{0x81, 512, "156296322"}}) {
        SectorFixture sector = ntfsSector();
        sector.put8(13, c.field).put16(11, c.bytesPerSector);
        const Decoded d = decode(decodeNtfs, sector, Panel::Create, "1000");
        SCOPED_TRACE(c.field);
        EXPECT_EQ(d.state.txtImCutt, c.truncated);
        EXPECT_EQ(row(d, "Sectors per cluster"), std::to_string(c.field));
    }
}

TEST(CreatePanelOutputs, AnUnknownUseKeepsTheWholeVolumeInTheTruncatedImage) {
    const Decoded d = decode(decodeFat32, fat32Sector(), Panel::Create, "");
    EXPECT_EQ(d.state.txtImCutt, "1024000");
    EXPECT_EQ(d.captions->Option2, "Create truncated image - .49 Gb (estimated)");
}

TEST(PanelOutputs, EachDecoderWritesOnlyTheFieldsOfTheShownPanel) {
    struct Case {
        DecoderFn fn;
        SectorFixture sector;
        Panel shown;
        const char* oem;
        const char* whatIsIt;
        const char* destSize;
        bool captions;
    };
    const Case cases[] = {
        {decodeFat, fat16Sector(), Panel::Mount, "MSDOS5.0", "FAT16   ", "old", false},
        {decodeFat, fat16Sector(), Panel::Restore, "MSDOS5.0", "FAT16   ", "4194304", false},
        {decodeFat32, fat32Sector(), Panel::Restore, "MSWIN4.1", "FAT32   ", "1024000", false},
        {decodeNtfs, ntfsSector(), Panel::Restore, "NTFS    ", "old", "156296322", false},
        {decodeNtfs, ntfsSector(), Panel::Create, "old", "old", "old", true},
        {decodeFat, fat16Sector(), Panel::Home, "old", "old", "old", false},
    };
    for (const Case& c : cases) {
        Decoded d;
        d.state.txtOEM = d.state.txtWhatIsIt = d.state.DestSize = d.state.txtImCompl = "old";
        DecoderOutputs out{c.shown, d.state, d.rows};
        const auto captions = c.fn(c.sector.bytes, out);
        EXPECT_EQ(d.state.txtOEM, c.oem);
        EXPECT_EQ(d.state.txtWhatIsIt, c.whatIsIt);
        EXPECT_EQ(d.state.DestSize, c.destSize);
        EXPECT_EQ(captions.has_value(), c.captions);
        EXPECT_EQ(d.state.txtImCompl == "old", !c.captions);
        EXPECT_FALSE(d.rows.empty());
    }
}

TEST(Decoders, AppendToTheListWithoutClearingIt) {
    Decoded d;
    addDetailRow(d.rows, "earlier", "row");
    DecoderOutputs out{Panel::None, d.state, d.rows};
    decodeNtfs(ntfsSector().bytes, out);
    ASSERT_EQ(d.rows.size(), 13u);
    EXPECT_EQ(d.rows[0].caption, "earlier");
}

class DecodeBootSector : public ::testing::Test {
  protected:
    // One volume per reported name; the image content does not matter with a fixed name.
    void SetUp() override {
        test::MachineBuilder machine(dir.path());
        std::ofstream(dir / "blank.img", std::ios::binary) << std::string(64 * 512, '\0');
        const std::pair<char, const char*> names[] = {
            {'c', "ntfs"}, {'d', "Fat16"}, {'e', "CDFS"}, {'f', "FAT"}};
        for (const auto& [letter, name] : names)
            machine.addImageVolume(letter, dir / "blank.img", {{"fs", name}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }
    test::TempDir dir;
    std::unique_ptr<Platform> platform;
};

TEST_F(DecodeBootSector, ChoosesTheDecoderByTheUpperCasedNameAndClearsTheListFirst) {
    struct Case {
        const char* drive;
        const SectorFixture sector;
        std::size_t rows;
    };
    const Case cases[] = {{"c:", ntfsSector(), 12},
                          {"d:", fat16Sector(), 16},
                          {"f:", fat32Sector(), 16},
                          {"e:", ntfsSector(), 0}};
    for (const Case& c : cases) {
        MainState state;
        DetailRows rows{{"stale", "row"}};
        DecoderOutputs out{Panel::Mount, state, rows};
        decodeBootSector(*platform, c.drive, c.sector.bytes, out);
        EXPECT_EQ(rows.size(), c.rows) << c.drive;
        EXPECT_EQ(state.txtOEM.empty(), c.rows == 0) << c.drive;
    }
}

}  // namespace
}  // namespace sectorama
