// What a backup file's sector is taken for, and which restores that makes a question.
#include <gtest/gtest.h>

#include <span>

#include "bootrecords/boot_record_fixture.h"
#include "bootrecords/sector_content.h"

namespace sectorama {
namespace {

using Kind = SectorContent::Kind;

std::vector<uint8_t> signedZeros() {
    std::vector<uint8_t> s(512, 0);
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

// A table entry whose status byte is neither 00 nor 80 is boot code or text, not a partition.
std::vector<uint8_t> mbrWithBadStatus() {
    std::vector<uint8_t> s = test::mbrSector(0x07, 63, 1000);
    s[446] = 0x12;
    return s;
}

std::vector<uint8_t> unsignedMbr() {
    std::vector<uint8_t> s = test::mbrSector(0x07, 63, 1000);
    s[511] = 0;
    return s;
}

TEST(SectorContent, TellsBootSectorsPartitionTablesAndTheRest) {
    struct Case {
        const char* name;
        std::vector<uint8_t> sector;
        Kind kind;
        const char* fsName;
        bool askedOntoMbr;
        bool askedOntoVolume;
    };
    const Case cases[] = {
        {"FAT32 boot sector", test::fat32BootSector(70000), Kind::FileSystemBoot, "FAT32", true,
         false},
        {"MBR", test::mbrSector(0x0C, 2048, 100000), Kind::PartitionTable, "", false, true},
        {"MBR with an empty table", signedZeros(), Kind::OtherSigned, "", false, false},
        {"status byte of code", mbrWithBadStatus(), Kind::OtherSigned, "", false, false},
        {"no signature", unsignedMbr(), Kind::NoSignature, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SectorContent content =
            sectorContent(std::span<const uint8_t, 512>(c.sector.data(), 512));
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.fsName, c.fsName);
        EXPECT_EQ(unlikeRecord(BootRecordKind::MasterBootRecord, content).has_value(),
                  c.askedOntoMbr);
        EXPECT_EQ(unlikeRecord(BootRecordKind::BootSector, content).has_value(), c.askedOntoVolume);
    }
}

}  // namespace
}  // namespace sectorama
