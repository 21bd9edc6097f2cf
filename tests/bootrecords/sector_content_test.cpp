// SPDX-License-Identifier: GPL-3.0-or-later
// What a backup file's sector is taken for, and which sectors are no record of the kind a restore
// would replace.
#include <gtest/gtest.h>

#include <span>

#include "bootrecords/boot_record_fixture.h"
#include "bootrecords/sector_content.h"
#include "support/sector_pattern.h"

namespace sectorama {
namespace {

using Kind = SectorContent::Kind;

// A zeroed sector that carries only the 55 AA signature in its last two bytes, so every partition
// table entry is empty. sectorContent takes it for OtherSigned, and notARecordOf finds no FAT or
// NTFS boot sector in it.
std::vector<uint8_t> signedZeros() {
    std::vector<uint8_t> s(512, 0);
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

// Entry `number` (1 to 4) of a sector's partition table set as given.
std::vector<uint8_t> withEntry(std::vector<uint8_t> s, int number, uint8_t status, uint8_t type,
                               uint32_t first, uint32_t count) {
    // Entries are 16 bytes each, starting at offset 446. Entry 1 starts at 446 and entry 4 at 446
    // + 3 * 16 = 494, so the last entry ends at 509, just before the signature. Inside an entry
    // the status byte is at 0, the type at 4, the first sector at 8 and the sector count at 12,
    // the last two as little-endian 4-byte values.
    const std::size_t at = 446 + static_cast<std::size_t>(number - 1) * 16;
    s[at] = status;
    s[at + 4] = type;
    test::putLe(s, at + 8, first, 4);
    test::putLe(s, at + 12, count, 4);
    return s;
}

// Clearing the last signature byte leaves a valid table entry of type 07 from sector 63, so the
// missing 55 AA is the only thing that makes this sector no record.
std::vector<uint8_t> unsignedMbr() {
    std::vector<uint8_t> s = test::mbrSector(0x07, 63, 1000);
    s[511] = 0;
    return s;
}

// The fixed-extent span views the vector's first 512 bytes in place; the vector must hold at least
// 512 bytes and outlive the span.
std::span<const uint8_t, 512> sectorOf(const std::vector<uint8_t>& bytes) {
    return std::span<const uint8_t, 512>(bytes.data(), 512);
}

TEST(SectorContent, TellsBootSectorsPartitionTablesAndTheRest) {
    struct Case {
        const char* name;
        std::vector<uint8_t> sector;
        Kind kind;
        const char* fsName;
    };
    // A status byte of 12 makes the table invalid, but the sector still ends in 55 AA, so it
    // counts as OtherSigned rather than PartitionTable. Only the boot sector case expects a
    // non-empty fsName.
    const Case cases[] = {
        {"FAT32 boot sector", test::fat32BootSector(70000), Kind::FileSystemBoot, "FAT32"},
        {"MBR", test::mbrSector(0x0C, 2048, 100000), Kind::PartitionTable, ""},
        {"MBR with an empty table", signedZeros(), Kind::OtherSigned, ""},
        {"status byte of code", withEntry(signedZeros(), 1, 0x12, 0x07, 63, 1000),
         Kind::OtherSigned, ""},
        {"no signature", unsignedMbr(), Kind::NoSignature, ""},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure reported in this iteration.
        SCOPED_TRACE(c.name);
        const SectorContent content = sectorContent(sectorOf(c.sector));
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.fsName, c.fsName);
    }
}

// A restore refuses what this names; nullopt lets it write.
TEST(SectorContent, NamesWhatIsNoRecordOfTheKindItWouldReplace) {
    // Disk size in sectors, given to notARecordOf so it can catch an entry that ends past the
    // disk. For example, 2048 + 200000 - 1 = 202047 lies beyond the 200000 sectors.
    constexpr uint64_t kDisk = 200000;
    const std::string noMbr = "no master boot record: ";
    struct Case {
        const char* name;
        std::vector<uint8_t> sector;
        std::optional<std::string> ontoMbr;
        std::optional<std::string> ontoVolume;
    };
    // In the end-to-end case the partitions cover sectors 1-999, 1000-1999, 2000-101999 and
    // 102000-199999, which exactly fill kDisk with no overlap. In the overlap case, entry 1 spans
    // 2048-12047 and entry 3 starts at 12000. The EE entry's count of 0xFFFFFFFF passes even
    // though it far exceeds kDisk.
    const Case cases[] = {
        {"FAT32 boot sector", test::fat32BootSector(70000),
         "the boot sector of a FAT32 volume, not a master boot record", std::nullopt},
        {"MBR", test::mbrSector(0x0C, 2048, 100000), std::nullopt,
         "a master boot record with a partition table, not a boot sector"},
        {"MBR with an empty table", signedZeros(), std::nullopt,
         "no boot sector of a FAT or NTFS volume"},
        {"four partitions end to end",
         withEntry(withEntry(withEntry(test::mbrSector(0x07, 1, 999), 2, 0x80, 0x0C, 1000, 1000), 3,
                             0, 0x05, 2000, 100000),
                   4, 0, 0x83, 102000, kDisk - 102000),
         std::nullopt, "a master boot record with a partition table, not a boot sector"},
        {"overlapping partitions",
         withEntry(test::mbrSector(0x07, 2048, 10000), 3, 0, 0x0C, 12000, 100),
         noMbr + "partitions 1 and 3 of its table overlap",
         "a master boot record with a partition table, not a boot sector"},
        {"a partition past the disk", test::mbrSector(0x07, 2048, kDisk),
         noMbr + "partition 1 of its table runs past the end of the disk (sectors 2048 to 202047; "
                 "the disk has 200000)",
         "a master boot record with a partition table, not a boot sector"},
        {"a status byte of code", withEntry(signedZeros(), 2, 0x12, 0x07, 63, 1000),
         noMbr + "partition 2 of its table has the status byte 12 (00 or 80 expected)",
         "no boot sector of a FAT or NTFS volume"},
        {"a partition over the MBR", test::mbrSector(0x07, 0, 1000),
         noMbr + "partition 1 of its table starts at sector 0 or has no sectors",
         "no boot sector of a FAT or NTFS volume"},
        // A GPT disk's protective entry may claim the largest count for "to the end".
        {"protective MBR", test::mbrSector(0xEE, 1, 0xFFFFFFFF), std::nullopt,
         "a master boot record with a partition table, not a boot sector"},
        {"no signature", unsignedMbr(),
         "no boot record: its 512 bytes do not end in the signature 55 AA",
         "no boot record: its 512 bytes do not end in the signature 55 AA"},
        {"random bytes", test::patternSector(3),
         "no boot record: its 512 bytes do not end in the signature 55 AA",
         "no boot record: its 512 bytes do not end in the signature 55 AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every sector is judged twice, once as a restore onto a disk's MBR and once onto a
        // volume's boot sector. An empty signed table passes as an MBR but is refused for a
        // volume.
        EXPECT_EQ(notARecordOf(BootRecordKind::MasterBootRecord, sectorOf(c.sector), kDisk),
                  c.ontoMbr);
        EXPECT_EQ(notARecordOf(BootRecordKind::BootSector, sectorOf(c.sector), kDisk),
                  c.ontoVolume);
    }
}

TEST(SectorContent, AFileSystemsNameIsSaidWithItsArticle) {
    // "an" comes before NTFS and EXT4, "a" before FAT and FAT32.
    EXPECT_EQ(withArticle("FAT32"), "a FAT32");
    EXPECT_EQ(withArticle("FAT"), "a FAT");
    EXPECT_EQ(withArticle("NTFS"), "an NTFS");
    EXPECT_EQ(withArticle("EXT4"), "an EXT4");
}

}  // namespace
}  // namespace sectorama
