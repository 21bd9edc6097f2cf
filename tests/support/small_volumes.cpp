// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/small_volumes.h"

#include <algorithm>
#include <vector>

#include "support/boot_sectors.h"
#include "support/machine_builder.h"

namespace sectorama::test {

namespace {

// Stores the low `width` bytes of value at offset `at`, least significant first, which is how both
// FAT and NTFS keep their numbers.
void put(std::vector<uint8_t>& bytes, std::size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// One NTFS cluster is 8 sectors of 512 bytes, which matches the header's statement about
// bootSector().
constexpr uint64_t kClusterBytes = 8 * 512;
constexpr uint64_t kRecordBytes = 1024;
constexpr std::size_t kUsaOffset = 0x30;
// The first attribute starts at 0x38, the first multiple of 8 after the update sequence array's
// three 2-byte words (0x30 + 6 = 0x36).
constexpr std::size_t kFirstAttribute = 0x38;

// A record with its header and fixups around one attribute.
std::vector<uint8_t> mftRecord(const std::vector<uint8_t>& attribute) {
    std::vector<uint8_t> record(kRecordBytes, 0);
    std::copy_n("FILE", 4, record.begin());
    put(record, 4, kUsaOffset, 2);
    put(record, 6, 3, 2);  // the sequence number and one word per 512 bytes
    put(record, 0x14, kFirstAttribute, 2);
    put(record, 0x18, kRecordBytes, 4);
    std::copy(attribute.begin(), attribute.end(), record.begin() + kFirstAttribute);
    // 0xFFFFFFFF right after the attribute ends the attribute list.
    put(record, kFirstAttribute + attribute.size(), 0xFFFFFFFFu, 4);
    // Fixups: each 512-byte stride ends in the sequence number; the words it replaced (zeros)
    // are kept in the array.
    put(record, kUsaOffset, 1, 2);
    // 510 and 1022 are the last words of the record's two 512-byte strides. A reader compares them
    // with the number at kUsaOffset and puts back the zero words that follow it.
    put(record, 510, 1, 2);
    put(record, 1022, 1, 2);
    return record;
}

}  // namespace

void writeFatAllocation(const std::filesystem::path& file, uint64_t totalSectors,
                        uint64_t usedEnd) {
    uint64_t fatSectors = 1;
    uint64_t clusters = 0;
    int bits = 12;
    // Finds the smallest FAT that holds an entry for every cluster plus the two reserved entries.
    // The 2 sectors are the boot sector and the root folder. For 2048 sectors: 5 FAT sectors leave
    // 2041 12-bit clusters, needing 3065 bytes, more than 2560. 6 sectors leave 2040, needing 3063
    // of 3072, so the loop stops there.
    for (;; ++fatSectors) {
        clusters = totalSectors - (2 + fatSectors);
        // Below 4085 clusters a FAT volume is FAT12, so the entry width follows the cluster count.
        bits = clusters < 4085 ? 12 : 16;
        if (((clusters + 2) * static_cast<uint64_t>(bits) + 7) / 8 <= fatSectors * 512) break;
    }
    // The data area follows the boot sector, the FAT and the one root-folder sector. In the
    // 2048-sector example that is sector 8.
    const uint64_t dataStart = 2 + fatSectors;
    std::vector<uint8_t> start(dataStart * 512, 0);
    std::copy_n("MSDOS5.0", 8, start.begin() + 3);
    // BPB fields: 512 bytes per sector, 1 sector per cluster, 1 reserved sector, 1 FAT, and 16
    // root entries (16 * 32 bytes fill one sector).
    put(start, 11, 512, 2);
    start[13] = 1;
    put(start, 14, 1, 2);
    start[16] = 1;
    put(start, 17, 16, 2);
    // The 16-bit total at offset 19 only fits below 65536. Larger volumes leave it zero and use
    // the 32-bit field at offset 32.
    if (totalSectors < 65536) {
        put(start, 19, totalSectors, 2);
    } else {
        put(start, 32, totalSectors, 4);
    }
    // 0xF8 is the fixed-disk media descriptor; 0x55 0xAA closes the boot sector.
    start[21] = 0xF8;
    put(start, 22, fatSectors, 2);
    start[510] = 0x55;
    start[511] = 0xAA;
    // With one sector per cluster, each sector from dataStart up to usedEnd is one cluster,
    // numbered from 2. For example, usedEnd 20 with dataStart 8 marks clusters 2 to 13.
    const uint64_t usedClusters = usedEnd > dataStart ? usedEnd - dataStart : 0;
    for (uint64_t c = 2; c < 2 + usedClusters; ++c) {
        if (bits == 16) {
            // A FAT16 entry is 2 bytes at 2c into the FAT, which starts at sector 1 (byte 512).
            put(start, 512 + 2 * c, 0xFFFF, 2);
        } else {
            // A FAT12 entry c starts 1.5c bytes in. Odd c takes the top 12 bits of the word there
            // and even c the low 12. OR-ing 0xFFF0 or 0x0FFF sets that entry to 0xFFF and keeps
            // the neighbour's nibble. For example, c = 3 lands at byte 516, top 12 bits.
            const std::size_t at = 512 + c + c / 2;
            const uint16_t pair = static_cast<uint16_t>(start[at] | (start[at + 1] << 8));
            put(start, at, (c % 2 != 0) ? (pair | 0xFFF0) : (pair | 0x0FFF), 2);
        }
    }
    // Only the boot sector, FAT and root sector are written, so the data area keeps what it held.
    writeAt(file, 0, start);
}

void writeNtfsAllocation(const std::filesystem::path& file, uint64_t totalSectors,
                         uint64_t usedClusters) {
    // Cluster 0 holds the boot sector; clusters 1 and 2 hold the eight 1024-byte MFT records.
    std::vector<uint8_t> start(3 * kClusterBytes, 0);
    const std::vector<uint8_t> boot = bootSector(BootKind::Ntfs, totalSectors);
    std::copy(boot.begin(), boot.end(), start.begin());
    put(start, 48, 1, 8);  // the MFT at cluster 1
    start[64] = 0xF6;      // records of 2^10 bytes
    // Record 0, $MFT: its $DATA runs over clusters 1 and 2 (8 records).
    std::vector<uint8_t> mftData(0x48, 0);
    // A non-resident $DATA attribute (type 0x80, flag 1 at byte 8) of 0x48 bytes, its run list at
    // 0x40, allocated and real sizes both 8 records.
    put(mftData, 0, 0x80, 4);
    put(mftData, 4, mftData.size(), 4);
    mftData[8] = 1;
    put(mftData, 0x20, 0x40, 2);
    put(mftData, 0x30, 8 * kRecordBytes, 8);
    put(mftData, 0x38, 8 * kRecordBytes, 8);
    mftData[0x40] = 0x11;  // one byte of length, one of LCN
    // Run length 2 clusters starting at cluster 1: 2 * 4096 bytes, which holds the 8 records.
    mftData[0x41] = 2;
    mftData[0x42] = 1;
    const auto record0 = mftRecord(mftData);
    std::copy(record0.begin(), record0.end(), start.begin() + kClusterBytes);
    // Record 6, $Bitmap: a resident $DATA with one bit per cluster.
    const uint64_t clusters = totalSectors / 8;
    const std::size_t bitmapBytes = static_cast<std::size_t>((clusters + 7) / 8);
    // A resident attribute's 0x18-byte header, then the bitmap padded up to a multiple of 8 bytes.
    std::vector<uint8_t> bitmapData(0x18 + (bitmapBytes + 7) / 8 * 8, 0);
    put(bitmapData, 0, 0x80, 4);
    put(bitmapData, 4, bitmapData.size(), 4);
    // The value length goes at 0x10 and the value offset at 0x14.
    put(bitmapData, 0x10, bitmapBytes, 4);
    put(bitmapData, 0x14, 0x18, 2);
    // Clusters 0 to 2 are always marked, since the boot sector and the MFT take them.
    for (uint64_t c = 0; c < std::max<uint64_t>(usedClusters, 3); ++c)
        bitmapData[0x18 + c / 8] |= static_cast<uint8_t>(1u << (c % 8));
    const auto record6 = mftRecord(bitmapData);
    // Record 6 sits 6 * 1024 bytes past cluster 1, at byte 10240, which is inside cluster 2.
    std::copy(record6.begin(), record6.end(), start.begin() + kClusterBytes + 6 * kRecordBytes);
    writeAt(file, 0, start);
}

}  // namespace sectorama::test
