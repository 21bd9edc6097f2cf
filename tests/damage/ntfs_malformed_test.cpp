// SPDX-License-Identifier: GPL-3.0-or-later
// The NTFS walker on a small real volume (mkntfs and ntfscp, no mount): its structures' damage
// with what it means, and malformed records that must each give a problem line, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "damage/ntfs_image.h"
#include "platform/volume/le_fields.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// The size given to mkntfs. With 4 KiB clusters this is 2048 clusters, which the far run LCNs
// below exceed.
constexpr int64_t kImageBytes = 8 * 1024 * 1024;
// The MFT record size that the record searches step by and stay within.
constexpr std::size_t kRecord = 1024;

// Built once for the whole suite. `skip` holds why the tests cannot run, and is empty when they
// can.
struct SmallVolume {
    test::TempDir dir;
    std::vector<uint8_t> image;
    std::string skip;
};

// The image is made once per suite. Each test copies `image` before changing it, so no test sees
// another's corruption.
class NtfsSmallVolume : public ::testing::Test {
  protected:
    // Two files in the root: "large.bin" of 20 KiB (non-resident) and "small.txt" of 100 bytes.
    static void SetUpTestSuite() {
        // Made before any check, so SetUp can always read `skip`.
        volume_ = std::make_unique<SmallVolume>();
        if (!test::haveTool("mkntfs") || !test::haveTool("ntfscp")) {
            volume_->skip = "mkntfs or ntfscp is not installed";
            return;
        }
        const fs::path image = volume_->dir / "small.img";
        volume_->skip = test::makeNtfsImage(image, kImageBytes);
        // Each file is written to the temp folder, then copied into the image's root by ntfscp. A
        // failed make or copy sets `skip`, and the check at the loop's top stops further copies.
        for (const auto& [name, size] : {std::pair{"large.bin", 20480}, {"small.txt", 100}}) {
            if (!volume_->skip.empty()) return;
            test::writeFile(volume_->dir / name,
                            test::contentOf(name, static_cast<std::size_t>(size)));
            const auto copied = test::runTool(
                {"ntfscp", "-f", image.string(), (volume_->dir / name).string(), name});
            if (copied.exitCode != 0) volume_->skip = "ntfscp failed: " + copied.output;
        }
        volume_->image = test::readFile(image);
    }
    static void TearDownTestSuite() { volume_.reset(); }
    void SetUp() override {
        if (!volume_->skip.empty()) GTEST_SKIP() << volume_->skip;
    }
    static inline std::unique_ptr<SmallVolume> volume_;
};

// Returns the 1024-aligned block that begins with the "FILE" signature and holds the name as
// UTF-16. It returns -1 when no record matches, or when more than one does, so a case never
// patches the wrong record.
int64_t recordOfFile(const std::vector<uint8_t>& image, const std::string& name) {
    const auto key = test::utf16Of(name);
    const auto at = test::findBlocks(image, kRecord, kRecord, [&](std::span<const uint8_t> r) {
        return std::memcmp(r.data(), "FILE", 4) == 0 && test::contains(r, key);
    });
    return at.size() == 1 ? at[0] : -1;
}

// The offset (in the image) of the first attribute of `type` in the record at `record`.
int64_t attributeOf(const std::vector<uint8_t>& image, int64_t record, uint32_t type) {
    const auto bytes = std::span(image).subspan(static_cast<std::size_t>(record), kRecord);
    // The first attribute's offset is the 16-bit value at record offset 20. Each attribute holds
    // its type at +0 and its length at +4. The walk stops at the 0xFFFFFFFF end marker or at the
    // record's end.
    for (std::size_t at = le16(bytes, 20); at + 8 < kRecord && le32(bytes, at) != 0xFFFFFFFF;
         at += le32(bytes, at + 4)) {
        if (le32(bytes, at) == type) return record + static_cast<int64_t>(at);
        // A zero length would keep `at` where it is forever, so it ends the search.
        if (le32(bytes, at + 4) == 0) break;
    }
    return -1;
}

// Stores a 16-bit value low byte first.
void put16(std::vector<uint8_t>& image, int64_t at, uint16_t value) {
    image[static_cast<std::size_t>(at)] = static_cast<uint8_t>(value);
    image[static_cast<std::size_t>(at) + 1] = static_cast<uint8_t>(value >> 8);
}
// Stores a 32-bit value as two little-endian halves.
void put32(std::vector<uint8_t>& image, int64_t at, uint32_t value) {
    put16(image, at, static_cast<uint16_t>(value));
    put16(image, at + 2, static_cast<uint16_t>(value >> 16));
}

// The offset in the image of the unnamed $DATA attribute of the record at `record`, and of its
// runlist.
int64_t dataOf(const std::vector<uint8_t>& image, int64_t record) {
    // 0x80 is NTFS's $DATA attribute type, and the first one found is taken.
    return attributeOf(image, record, 0x80);
}
int64_t runlistOf(const std::vector<uint8_t>& image, int64_t record) {
    const int64_t data = dataOf(image, record);
    // A non-resident attribute holds its runlist's offset, relative to the attribute's start, in
    // the 16 bits at +32.
    return data + le16(std::span<const uint8_t>(image), static_cast<std::size_t>(data + 32));
}
int64_t largeRecord(const std::vector<uint8_t>& image) {
    return recordOfFile(image, "large.bin");
}
int64_t mftRecordZero(const std::vector<uint8_t>& image) {
    // Boot sector offset 48 holds the MFT's first cluster. Times the 4096-byte clusters the image
    // was made with, that gives a byte offset: cluster 4 gives 16384.
    return static_cast<int64_t>(le64(std::span<const uint8_t>(image), 48)) * 4096;
}

// Makes the runlist at `runs` one run of a cluster at LCN 0x7FFFFF00, far past the volume's end.
void runPastTheEnd(std::vector<uint8_t>& image, int64_t runs) {
    // In a run header, the low nibble counts length bytes and the high nibble counts offset bytes.
    image[static_cast<std::size_t>(runs)] = 0x41;  // 1 length byte, 4 offset bytes
    image[static_cast<std::size_t>(runs) + 1] = 1;
    // 0x7FFFFF00 keeps the sign bit clear, so the run goes forward, far past cluster 2048.
    put32(image, runs + 2, 0x7FFFFF00);
    // A zero header ends the runlist after this one run.
    image[static_cast<std::size_t>(runs) + 6] = 0;
}

// The first sector of `large.bin`'s data: damaged in every case, so its path is always built.
ByteRange largeData(const std::vector<uint8_t>& image) {
    // The same name seeds the same bytes that were written into the image.
    const auto content = test::contentOf("large.bin", 20480);
    // Finds the 512-aligned sector equal to the file's first 512 bytes. When none or several
    // match, the range is empty.
    const auto at = test::findBlocks(image, 512, 512, [&](std::span<const uint8_t> b) {
        return std::equal(b.begin(), b.end(), content.begin());
    });
    return at.size() == 1 ? ByteRange{at[0], at[0] + 512} : ByteRange{};
}

struct Malformed {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    // A case passes when this text appears in the failure or in any problem line.
    const char* problem;  // a part of the expected problem line (or of the failure)
};

// Returns the report's entry for the named structure, or null when it has none.
const StructureDamage* structure(const DamageReport& report, const std::string& name) {
    for (const StructureDamage& s : report.structures) {
        if (s.structure == name) return &s;
    }
    return nullptr;
}

// The one damaged file: large.bin's first sector.
void expectOnlyLargeData(const DamageReport& report) {
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].path, "/large.bin");
    EXPECT_EQ(report.files[0].part, DamagedPart::Data);
    // The offsets count within the file, so its first sector is 0 to 512.
    EXPECT_EQ(report.files[0].offsets, (std::vector<ByteRange>{{0, 512}}));
}

TEST_F(NtfsSmallVolume, StructuresAndFreeSpaceAreToldApartFromFiles) {
    const auto& image = volume_->image;
    const int64_t cluster = 4096;
    // mkntfs leaves the journal all 0xFF; ntfsprogs confirms whose sector it is.
    const auto logFile = test::findBlocks(image, 4096, 4096, [](std::span<const uint8_t> b) {
        return std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0xFF; });
    });
    ASSERT_FALSE(logFile.empty());
    // The image offset in 512-byte sectors, which ntfscluster's -s range expects.
    const std::string logSector = std::to_string(logFile[0] / 512);
    const auto logOwner = test::runTool(
        {"ntfscluster", "-s", logSector + "-" + logSector, (volume_->dir / "small.img").string()});
    ASSERT_NE(logOwner.output.find("$LogFile"), std::string::npos) << logOwner.output;
    // Boot sector offset 56 holds $MFTMirr's cluster.
    const int64_t mirror =
        static_cast<int64_t>(le64(std::span<const uint8_t>(image), 56)) * cluster;
    const int64_t mft = mftRecordZero(image);
    const int64_t unused = mft + 40 * static_cast<int64_t>(kRecord);
    // Bit 0 of the record's flags at offset 22 marks it in use. Record 40 must be clear of it, so
    // its sector counts as an unused record.
    ASSERT_EQ(image[static_cast<std::size_t>(unused + 22)] & 1, 0) << "record 40 is in use";
    // A sector no file uses, as ntfsprogs sees it.
    const int64_t freeSector = 14000;
    const auto owners = test::runTool(
        {"ntfscluster", "-s", std::to_string(freeSector) + "-" + std::to_string(freeSector),
         (volume_->dir / "small.img").string()});
    ASSERT_NE(owners.output.find("no inode found"), std::string::npos) << owners.output;

    test::MemoryVolume bytes(image);
    // Six ranges: the boot sector, large.bin's first sector, and one sector each of the journal,
    // the mirror, unused record 40 and free space. Only large.bin must come out as a damaged file.
    // The other five must each come out as a 512-byte structure damage.
    const DamageReport report =
        ntfsDamage(bytes, UnreadableBytes({{0, 512},
                                           largeData(image),
                                           {logFile[0], logFile[0] + 512},
                                           {mirror, mirror + 512},
                                           {unused, unused + 512},
                                           {freeSector * 512, freeSector * 512 + 512}}));
    ASSERT_EQ(report.failure, "");
    expectOnlyLargeData(report);
    EXPECT_EQ(report.problems,
              std::vector<std::string>{
                  "the boot sector cannot be used: its backup copy was read instead"});
    // Each structure has exactly one 512-byte sector unreadable, and each must carry words saying
    // what its loss means.
    for (const char* name : {"boot sector", "$LogFile", "$MFTMirr", "MFT", "free space"}) {
        const StructureDamage* damage = structure(report, name);
        ASSERT_NE(damage, nullptr) << name;
        EXPECT_EQ(damage->unreadableBytes, 512) << name;
        EXPECT_FALSE(damage->meaning.empty()) << name;
    }
    EXPECT_NE(structure(report, "MFT")->meaning.find("1 unused records"), std::string::npos);
    EXPECT_EQ(report.structures.size(), 5u);
}

TEST_F(NtfsSmallVolume, AnUnreadableFirstMftRecordIsReadFromTheMirror) {
    const auto& image = volume_->image;
    const int64_t mft = mftRecordZero(image);
    test::MemoryVolume bytes(image);
    // Only the first sector of MFT record 0 is unreadable. The walk must still succeed, with no
    // problem lines, and tell in the MFT's meaning that the mirror was read.
    const DamageReport report =
        ntfsDamage(bytes, UnreadableBytes({{mft, mft + 512}, largeData(image)}));
    ASSERT_EQ(report.failure, "");
    expectOnlyLargeData(report);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    ASSERT_NE(structure(report, "MFT"), nullptr);
    EXPECT_NE(structure(report, "MFT")->meaning.find("mirror"), std::string::npos);
}

TEST_F(NtfsSmallVolume, MalformedStructuresGiveAProblemLineNeverACrash) {
    const std::vector<Malformed> cases{
        {"runlist past the end",
         [](std::vector<uint8_t>& image) {
             runPastTheEnd(image, runlistOf(image, largeRecord(image)));
         },
         "reaches past the volume's end"},
        {"malformed runlist",
         [](std::vector<uint8_t>& image) {
             // Header 0x19 asks for 9 length bytes and 1 offset byte.
             image[static_cast<std::size_t>(runlistOf(image, largeRecord(image)))] = 0x19;
         },
         "runlist is malformed"},
        {"cycle of parents",
         [](std::vector<uint8_t>& image) {
             // Both files become folders, each the other's parent.
             const int64_t large = recordOfFile(image, "large.bin");
             const int64_t small = recordOfFile(image, "small.txt");
             // A record's own number is the 32 bits at record offset 44.
             const auto number = [&](int64_t record) {
                 return le32(std::span<const uint8_t>(image),
                             static_cast<std::size_t>(record + 44));
             };
             // $FILE_NAME is type 0x30, and its value starts at the 16-bit offset held at +20. The
             // value begins with the parent reference: a 6-byte record number, then a 2-byte
             // sequence number.
             const auto parentOf = [&](int64_t record) {
                 const int64_t name = attributeOf(image, record, 0x30);
                 return name +
                        le16(std::span<const uint8_t>(image), static_cast<std::size_t>(name + 20));
             };
             put32(image, parentOf(large), number(small));
             // Zeroing the number's top 16 bits and the sequence leaves the parent as just the
             // other record's number.
             put16(image, parentOf(large) + 4, 0);
             put16(image, parentOf(large) + 6, 0);
             put32(image, parentOf(small), number(large));
             put16(image, parentOf(small) + 4, 0);
             put16(image, parentOf(small) + 6, 0);
             // Flag bit 1 marks a record as a folder.
             image[static_cast<std::size_t>(large + 22)] |= 2;
             image[static_cast<std::size_t>(small + 22)] |= 2;
         },
         "form a loop"},
        {"attribute length runs off the record",
         [](std::vector<uint8_t>& image) {
             const int64_t record = recordOfFile(image, "large.bin");
             // Sets the first attribute's length to 0x7000, which is 28672 bytes, far past the
             // record's 1024.
             put32(
                 image,
                 record +
                     le16(std::span<const uint8_t>(image), static_cast<std::size_t>(record + 20)) +
                     4,
                 0x7000);
         },
         "length runs off it"},
        {"impossible data size",
         [](std::vector<uint8_t>& image) {
             const int64_t data = dataOf(image, largeRecord(image));
             // Fills the 64-bit field at $DATA +0x30 with all ones.
             put32(image, data + 0x30, 0xFFFFFFFF);
             put32(image, data + 0x34, 0xFFFFFFFF);
         },
         "impossible size"},
        {"impossible bytes in use",
         [](std::vector<uint8_t>& image) {
             // Sets the record's bytes-in-use field at offset 24 to 1 MiB, past its 1024 bytes.
             put32(image, recordOfFile(image, "large.bin") + 24, 0x100000);
         },
         "bytes in use"},
        {"fixup mismatch",
         [](std::vector<uint8_t>& image) {
             const int64_t record = recordOfFile(image, "large.bin");
             // The last two bytes of each sector must equal the record's update sequence number.
             // Flipping byte 510 breaks that for the first sector.
             image[static_cast<std::size_t>(record + 510)] ^= 0xFF;
         },
         "torn"},
        {"MFT runlist past the end",
         [](std::vector<uint8_t>& image) {
             runPastTheEnd(image, runlistOf(image, mftRecordZero(image)));
         },
         "$MFT's $DATA: its runlist reaches past the volume's end"},
        {"MFT larger than the volume",
         [](std::vector<uint8_t>& image) {
             // The boot sector and $MFT's runlist both claim a volume of 2^40 sectors.
             put32(image, 44, 0x100);
             // Writing 0x100 at offset 44 fills the upper half of the 64-bit total-sectors field
             // at 40, which gives 0x100 × 2^32 = 2^40 sectors.
             const int64_t data = dataOf(image, mftRecordZero(image));
             const int64_t runs = runlistOf(image, mftRecordZero(image));
             // One run of 2^24 - 1 clusters (64 GiB) from the MFT's own cluster (below 128 here).
             image[static_cast<std::size_t>(runs)] = 0x13;
             // put32 also writes byte runs + 4, which the next line overwrites with the offset
             // byte.
             put32(image, runs + 1, 0xFFFFFF);
             image[static_cast<std::size_t>(runs) + 4] =
                 static_cast<uint8_t>(mftRecordZero(image) / 4096);
             image[static_cast<std::size_t>(runs) + 5] = 0;
             // Each value is written into the upper half of a 64-bit size, so 0xF × 2^32 =
             // 64424509440 bytes.
             put32(image, data + 0x2C, 0xF);  // allocated, data and initialized sizes: 60 GiB
             put32(image, data + 0x34, 0xF);
             put32(image, data + 0x3C, 0xF);
         },
         "more than the volume holds"},
        {"no boot sector",
         [](std::vector<uint8_t>& image) {
             // Zeroes the boot sector and also its backup in the last sector, so neither copy can
             // be used.
             std::fill_n(image.begin(), 512, 0);
             std::fill_n(image.end() - 512, 512, 0);
         },
         "boot sector"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case corrupts its own copy of the suite's image.
        std::vector<uint8_t> image = volume_->image;
        // The range is found before the corruption, in the bytes as made.
        const ByteRange bad = largeData(image);
        c.corrupt(image);
        test::MemoryVolume bytes(std::move(image));
        const DamageReport report = ntfsDamage(bytes, UnreadableBytes({bad}));
        // The failure and the problem lines are joined, so a case's text may match either one.
        std::string said = report.failure;
        for (const std::string& line : report.problems) said += "\n" + line;
        EXPECT_NE(said.find(c.problem), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace sectorama
