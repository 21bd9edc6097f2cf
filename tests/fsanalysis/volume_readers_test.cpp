// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "platform/volume/fat_volume.h"
#include "platform/volume/le_fields.h"
#include "platform/volume/ntfs_volume.h"
#include "platform/volume/volume_usage.h"
#include "support/temp_dir.h"
#include "volume_fixtures.h"

namespace sectorama {
namespace {

using test::FillStep;
using test::kFragmentedFill;

// Sums the popcount of every byte, so for a cluster bitmap it gives the number of set (used)
// clusters; for example, {0x03, 0x80} gives 3.
uint64_t setBits(const std::vector<uint8_t>& bytes) {
    uint64_t n = 0;
    for (uint8_t b : bytes) n += static_cast<uint64_t>(std::popcount(b));
    return n;
}

using test::RealVolume;

// An empty fill list, for volumes that hold only what the formatting tool itself writes.
const std::vector<FillStep> kNoFiles;

// Each entry is built by the real formatting tools. Its name becomes the test name, and its fsName
// is the name detectFsName must report.
const RealVolume kRealVolumes[] = {
    {"Fat12Fragmented", false, 12, 4096, {}, &kFragmentedFill, "FAT", 16},
    {"Fat16Fragmented", false, 16, 16384, {}, &kFragmentedFill, "FAT", 16},
    {"Fat16Empty", false, 16, 16384, {}, &kNoFiles, "FAT", 16},
    {"Fat32Fragmented", false, 32, 40000, {"-s", "1"}, &kFragmentedFill, "FAT32", 21},
    {"Fat32Empty", false, 32, 40000, {"-s", "1"}, &kNoFiles, "FAT32", 21},
    {"NtfsFragmented", true, 0, 64, {}, &kFragmentedFill, "NTFS", 12},
    {"NtfsRecordsSpanTwoClusters", true, 0, 16, {"-c", "512"}, &kFragmentedFill, "NTFS", 12},
    // A FAT32 is known by its layout: 32-bit FAT entries even below 65,525 clusters.
    {"Fat32Small",
     false,
     32,
     102400,
     {"-s", "8"},
     &kFragmentedFill,
     "FAT32",
     21,
     test::FatAccess::fusefat},
    {"Fat32SmallEmpty",
     false,
     32,
     102400,
     {"-s", "8"},
     &kNoFiles,
     "FAT32",
     21,
     test::FatAccess::fusefat},
    {"Fat12Sectors4096", false, 12, 8192, {"-S", "4096"}, &kFragmentedFill, "FAT", 16},
    {"Fat16Sectors4096", false, 16, 65536, {"-S", "4096"}, &kFragmentedFill, "FAT", 16},
    {"Fat32SmallSectors4096",
     false,
     32,
     40960,
     {"-S", "4096", "-s", "1"},
     &kFragmentedFill,
     "FAT32",
     21,
     test::FatAccess::fusefat},
    {"NtfsSectors4096", true, 0, 64, {"-s", "4096"}, &kFragmentedFill, "NTFS", 12},
    // Sectors-per-cluster bytes above 0x80 stand for 2^(256 - n) sectors.
    {"NtfsClusters128K", true, 0, 32, {"-c", "131072"}, &kFragmentedFill, "NTFS", 12},
    {"NtfsClusters2M", true, 0, 64, {"-c", "2097152"}, &kFragmentedFill, "NTFS", 12},
};

class RealVolumeReaders : public ::testing::TestWithParam<RealVolume> {};

// Skips when a needed tool is absent. Otherwise it formats an image, asks the tools for their
// total and used cluster counts, then checks the reader's name, total, set-bit count and bitmap
// length against them.
TEST_P(RealVolumeReaders, CountTheClustersTheFileSystemToolsCount) {
    const RealVolume& v = GetParam();
    if (const std::string missing = test::missingToolFor(v); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir dir;
    const auto image = dir / "volume.img";
    // makeVolume reports failure as non-empty text, so an empty string means the image was made.
    ASSERT_EQ(test::makeVolume(image, v), "");
    const auto counts = test::toolCounts(image, v);
    ASSERT_TRUE(counts) << "the tool's report was not understood";
    const std::vector<uint8_t> bytes = test::loadFile(image);
    const VolumeReader read = test::memoryReader(bytes);

    EXPECT_EQ(detectFsName(read), v.fsName);
    EXPECT_EQ(readTotalClusters(read), counts->total);
    const auto bitmap = readVolumeBitmap(read, bytes.size());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(setBits(bitmap->bytes), counts->used);
    EXPECT_EQ(bitmap->bitmapSize, static_cast<int64_t>(counts->total));
    // One bit per cluster, rounded up to whole bytes: a total of 4085 needs (4085 + 7) / 8 = 511
    // bytes.
    EXPECT_EQ(bitmap->bytes.size(), (counts->total + 7) / 8);
    if (counts->total % 8 != 0) {
        // Bits are filled from the low end of each byte. With a total of 4085, 4085 % 8 = 5, so
        // only the low 5 bits of the last byte may be set and shifting right by 5 must leave 0.
        EXPECT_EQ(bitmap->bytes.back() >> (counts->total % 8), 0) << "bits past the total";
    }
}

INSTANTIATE_TEST_SUITE_P(MadeByMkfs, RealVolumeReaders, ::testing::ValuesIn(kRealVolumes),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// One NTFS and one FAT16 volume, damaged a different way by each case.
class DamagedVolumes : public ::testing::Test {
  protected:
    // Both images are built once for the whole suite. A vector left empty (tools missing, or a
    // build that failed) makes SetUp skip every test, so the pointers must exist even then.
    static void SetUpTestSuite() {
        ntfsImage_ = new std::vector<uint8_t>;
        fatImage_ = new std::vector<uint8_t>;
        if (!test::missingTool({"mkntfs", "ntfscp", "mkfs.vfat", "mcopy"}).empty()) return;
        test::TempDir dir;
        if (test::makeNtfsVolume(dir / "n.img", 16, {{"a.bin", 100000}}).empty())
            *ntfsImage_ = test::loadFile(dir / "n.img");
        if (test::makeFatVolume(dir / "f.img", 16, 16384, {{"a.bin", 100000}}).empty())
            *fatImage_ = test::loadFile(dir / "f.img");
    }
    static void TearDownTestSuite() {
        delete ntfsImage_;
        delete fatImage_;
    }
    // Skips when either image is empty, because every case needs both.
    void SetUp() override {
        if (ntfsImage_->empty() || fatImage_->empty())
            GTEST_SKIP() << "mkntfs, ntfscp, mkfs.vfat or mcopy missing or failing";
    }

    // Byte offset of MFT record `index` (mkntfs keeps the start of $MFT in one run).
    static uint64_t recordOffset(const std::vector<uint8_t>& image, int index) {
        // The boot sector's bytes per sector (offset 11) times sectors per cluster (offset 13)
        // gives the cluster size. For example, 512 × 8 = 4096; with the MFT at cluster 4, record 6
        // sits at 16384 + 6 × 1024 = 22528.
        const uint64_t cluster = uint64_t{le16(image, 11)} * le8(image, 13);
        return le64(image, 48) * cluster + 1024u * static_cast<uint64_t>(index);
    }
    // Byte offset of the first attribute of this type in a record.
    static uint64_t attributeOffset(const std::vector<uint8_t>& image, uint64_t record,
                                    uint32_t type) {
        // Starts at the first-attribute offset stored at 0x14. It steps by each attribute's length
        // (at +4) until the type matches or the 0xFFFFFFFF end marker is reached, so a missing
        // type yields the end marker's offset.
        uint64_t at = record + le16(image, record + 0x14);
        while (le32(image, at) != type && le32(image, at) != 0xFFFFFFFF) at += le32(image, at + 4);
        return at;
    }
    // Writes v little-endian, lowest byte first.
    static void put64(std::vector<uint8_t>& image, uint64_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i)
            image[at + static_cast<uint64_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }

    static std::vector<uint8_t>* ntfsImage_;
    static std::vector<uint8_t>* fatImage_;
};

std::vector<uint8_t>* DamagedVolumes::ntfsImage_ = nullptr;
std::vector<uint8_t>* DamagedVolumes::fatImage_ = nullptr;

TEST_F(DamagedVolumes, GiveNoBitmapRatherThanACrashOrAWrongOne) {
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        bool ntfs;
        Damage damage;
    };
    // Several cases break known NTFS structures: a 'B' replaces the record signature's first byte;
    // bytes 510 and 1022 end each sector of a record, where the update-sequence check sits; and
    // 0x81 turns the $DATA type 0x80 into another type. The other cases work on the non-resident
    // $DATA fields: real size at 0x30 and runlist offset at 0x20.
    const Case cases[] = {
        {"record 0 is not a record", true, [](auto& im) { im[recordOffset(im, 0)] = 'B'; }},
        {"record 0 was torn", true, [](auto& im) { im[recordOffset(im, 0) + 510] ^= 0xFF; }},
        {"record 6 was torn", true, [](auto& im) { im[recordOffset(im, 6) + 1022] ^= 0xFF; }},
        {"$Bitmap has no $DATA", true,
         [](auto& im) { im[attributeOffset(im, recordOffset(im, 6), 0x80)] = 0x81; }},
        {"$Bitmap is shorter than the cluster count", true,
         [](auto& im) { put64(im, attributeOffset(im, recordOffset(im, 6), 0x80) + 0x30, 8); }},
        {"$Bitmap's run lies past the volume", true,
         [](auto& im) {
             // Record 6 is $Bitmap; its $DATA attribute holds the runlist.
             const uint64_t attr = attributeOffset(im, recordOffset(im, 6), 0x80);
             const uint64_t runs = attr + le16(im, attr + 0x20);
             im[runs] = 0x81;  // 1-byte length, 8-byte LCN
             // An LCN this large puts the run's start far beyond any image size.
             put64(im, runs + 2, 0x7FFFFFFFFFFFFFF0ull);
         }},
        {"$MFT's runlist has a zero-length run", true,
         [](auto& im) {
             const uint64_t attr = attributeOffset(im, recordOffset(im, 0), 0x80);
             // The byte after the run header is the run's length, so 0 makes a zero-length run.
             im[attr + le16(im, attr + 0x20) + 1] = 0;
         }},
        {"the boot sector's record size is absurd", true, [](auto& im) { im[64] = 0x7F; }},
        {"the volume is shorter than its boot sector says", true,
         [](auto& im) { im.resize(im.size() / 2); }},
        {"the FAT lies past the end of the image", false, [](auto& im) { im.resize(4096); }},
        {"the FAT is too small for the clusters", false, [](auto& im) { im[22] = 1, im[23] = 0; }},
        {"the sector size is zero", false, [](auto& im) { im[11] = 0, im[12] = 0; }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so one case's damage never reaches the next.
        std::vector<uint8_t> image = c.ntfs ? *ntfsImage_ : *fatImage_;
        c.damage(image);
        EXPECT_FALSE(readVolumeBitmap(test::memoryReader(image), image.size())) << c.what;
    }
}

// Setting the initialized size (0x38) to 8 bytes must leave the bitmap's length unchanged and zero
// every byte after the first 8.
TEST_F(DamagedVolumes, BitmapBytesPastTheInitializedSizeReadAsZero) {
    std::vector<uint8_t> image = *ntfsImage_;
    const auto whole = readVolumeBitmap(test::memoryReader(image), image.size());
    ASSERT_TRUE(whole);
    // Requires set bits past byte 8 in the undamaged bitmap; without them the zero check below
    // would pass for any reader.
    ASSERT_GT(setBits({whole->bytes.begin() + 8, whole->bytes.end()}), 0u);
    put64(image, attributeOffset(image, recordOffset(image, 6), 0x80) + 0x38, 8);
    const auto cut = readVolumeBitmap(test::memoryReader(image), image.size());
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->bytes.size(), whole->bytes.size());
    EXPECT_TRUE(std::equal(cut->bytes.begin(), cut->bytes.begin() + 8, whole->bytes.begin()));
    EXPECT_EQ(setBits({cut->bytes.begin() + 8, cut->bytes.end()}), 0u);
}

// FAT32 by the layout (no 16-bit FAT size, a 32-bit one), as the drivers decide; FAT12 or FAT16
// by the cluster count; never by the label.
TEST(FatLayout, Fat32IsALayoutAndFat12Or16ACount) {
    struct Case {
        bool fat32Layout;
        uint32_t dataSectors;  // = clusters: one sector per cluster
        int bits;              // 0: refused
    };
    // With 256 sectors per FAT of 512 bytes, a 16-bit table has 65536 entries and a 32-bit one has
    // 32768. So 65524 and 32766 clusters fit, 70000 does not, and 4084/4085 is the FAT12/FAT16
    // boundary.
    const Case cases[] = {
        {false, 4084, 12},  {false, 4085, 16},
        {false, 65524, 16}, {false, 65525, 0},  // more clusters than FAT16 entries can number
        {true, 1000, 32},   {true, 4084, 32},
        {true, 32766, 32},  {true, 70000, 0},  // the table has no entry for most of them
    };
    for (const Case& c : cases) {
        // 1 reserved sector, 2 FATs of 256 sectors, no root entries: the data start at sector 513.
        std::array<uint8_t, 512> boot{};
        // 512 bytes per sector (0x0200), 1 sector per cluster, 1 reserved sector, 2 FATs, media
        // byte 0xF8.
        boot[11] = 0x00, boot[12] = 0x02, boot[13] = 1, boot[14] = 1, boot[16] = 2, boot[21] = 0xF8;
        // 0x01 as the second byte of the 16-bit field (22) or the 32-bit field (36) gives 256.
        boot[c.fat32Layout ? 37 : 23] =
            0x01;  // 256 sectors per FAT, in the 32-bit or the 16-bit field
        // The 32-bit total sector count at offset 32; for example, 513 + 4085 = 4598.
        const uint32_t total = 513 + c.dataSectors;
        for (int i = 0; i < 4; ++i)
            boot[32 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
        const auto layout = fatLayout(boot);
        SCOPED_TRACE(std::to_string(c.dataSectors) +
                     (c.fat32Layout ? " clusters, FAT32 layout" : " clusters"));
        if (c.bits == 0) {
            EXPECT_FALSE(layout);
            continue;
        }
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->entryBits, c.bits);
        EXPECT_EQ(layout->clusterCount, c.dataSectors);
        const std::vector<uint8_t> volume(boot.begin(), boot.end());
        // Only 32-bit entries are named FAT32; both FAT12 and FAT16 are named FAT.
        EXPECT_EQ(detectFsName(test::memoryReader(volume)), c.bits == 32 ? "FAT32" : "FAT");
    }
}

}  // namespace
}  // namespace sectorama
