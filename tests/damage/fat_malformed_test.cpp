// SPDX-License-Identifier: GPL-3.0-or-later
// Malformed FAT volumes: each fault gives a problem line and the walk goes on; none loops or
// crashes, whatever lies on the unreadable sectors.
#include <gtest/gtest.h>

#include <cstring>

#include "damage/damage_report.h"
#include "damage/memory_volume_bytes.h"
#include "support/fat_images.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// Stores the low `size` bytes of `value` at `at`, lowest byte first, which is how FAT and the boot
// sector hold numbers. For example, put(bytes, 14, 0xFFFF, 2) writes FF at offsets 14 and 15.
void put(std::vector<uint8_t>& bytes, int64_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(at + i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A FAT16 (or FAT32) volume holding /A.TXT (3 clusters), /B.TXT (2), /SUB/C.TXT and /SUB/INNER,
// in memory, with what a case needs to patch it.
struct SmallVolume {
    // The steps run in order: make the empty image, read its facts, write the files, copy them in,
    // record each chain, then load the whole image. Every patch edits only `bytes`, so the image
    // file on disk stays as it was made.
    explicit SmallVolume(int fatBits) : bits(fatBits) {
        const fs::path image = dir / "v.img";
        const fs::path tree = dir / "tree";
        fs::create_directories(tree / "SUB" / "INNER");
        const int64_t kib = bits == 32 ? 40960 : 16384;
        made = test::makeFatImage(image, bits, kib, bits == 32 ? 1 : 2);
        // When the image cannot be made, `made` stays false and the test's ASSERT stops before any
        // patch.
        if (!made) return;
        // The facts are read first because the files below are sized in whole clusters of this
        // volume.
        facts = test::fatFacts(image, bits);
        // Three full clusters give A.TXT a chain of exactly three entries, which the cases index
        // as a[0], a[1] and a.back().
        test::writeText(tree / "A.TXT",
                        std::string(static_cast<std::size_t>(facts.clusterBytes * 3), 'a'));
        test::writeText(tree / "B.TXT",
                        std::string(static_cast<std::size_t>(facts.clusterBytes * 2), 'b'));
        test::writeText(tree / "SUB" / "C.TXT", "c");
        // A failed copy clears `made`, and the chains below are then not used.
        made = made && test::copyTreeIn(image, tree);
        a = test::clustersOf(image, "::/A.TXT");
        b = test::clustersOf(image, "::/B.TXT");
        sub = test::clustersOf(image, "::/SUB");
        inner = test::clustersOf(image, "::/SUB/INNER");
        bytes = test::readAt(image, 0, static_cast<std::size_t>(fs::file_size(image)));
    }
    // Writes the same entry into every FAT copy, so the copies agree on the fault. The entry lies
    // at fatStart + copy * fatBytes + cluster * bits / 8. For example, FAT16 cluster 5 in copy 1
    // is 2 bytes at fatStart + fatBytes + 10.
    void setFat(uint64_t cluster, uint64_t value) {
        for (int copy = 0; copy < facts.fatCount; ++copy) {
            const int64_t table = facts.fatStart + copy * facts.fatBytes;
            put(bytes, table + static_cast<int64_t>(cluster) * bits / 8, value, bits / 8);
        }
    }
    // The short entry named `name` (11 bytes, as stored).
    int64_t entry(const char* name) const {
        // Scans every 32-byte slot from the first FAT to the end of the image. It matches the
        // first slot whose 11 stored name bytes equal `name`, such as "A       TXT", whether that
        // entry lies in the root folder or in a subfolder. It returns -1 when no slot matches.
        for (std::size_t at = static_cast<std::size_t>(facts.fatStart); at + 32 <= bytes.size();
             at += 32)
            if (std::memcmp(bytes.data() + at, name, 11) == 0) return static_cast<int64_t>(at);
        return -1;
    }
    // The first cluster's low 16 bits go at entry offset 26. On FAT32 its high 16 bits go at
    // offset 20. For example, 0xFFF0 on FAT16 becomes F0 FF at offset 26.
    void setCluster(const char* name, uint64_t cluster) {
        put(bytes, entry(name) + 26, cluster & 0xFFFF, 2);
        if (bits == 32) put(bytes, entry(name) + 20, cluster >> 16, 2);
    }
    // The file size is the 4 bytes at entry offset 28; 0xFFFFFFFF is the largest size it can hold.
    void setSize(const char* name, uint64_t size) { put(bytes, entry(name) + 28, size, 4); }
    // The end-of-chain value that a FAT entry takes, used to cut a chain short.
    uint64_t end() const { return bits == 32 ? 0x0FFFFFFF : 0xFFFF; }

    int bits;
    test::TempDir dir;
    bool made = false;
    test::FatFacts facts;
    // Each file's or folder's clusters in chain order, so front() is the cluster its entry names.
    std::vector<uint64_t> a, b, sub, inner;
    std::vector<uint8_t> bytes;
};

// One fault: `patch` corrupts a freshly built volume, and `problem` must appear within one of the
// report's problem lines.
struct Case {
    const char* name;
    int bits;
    void (*patch)(SmallVolume&);
    const char* problem;  // a part of the expected problem line
};

// Each patch breaks one structure. The cycle points A's last cluster back at its first. 0xFFF0 is
// 65520, past the data area of a 16 MiB volume. The cross-link points B's first entry at A's
// second cluster, so the two chains share clusters. INNER is given SUB's first cluster as its own.
// The FAT32 cases write the root cluster at boot sector offset 44, where 0x0FFFFFF0 is 268435440.
const Case kCases[] = {
    {"a FAT cycle", 16, [](SmallVolume& v) { v.setFat(v.a.back(), v.a.front()); },
     "/A.TXT: its cluster chain loops back to its own cluster"},
    {"a chain past the volume's end", 16, [](SmallVolume& v) { v.setFat(v.a[1], 0xFFF0); },
     "/A.TXT: its cluster chain names cluster 65520, past the volume's data area"},
    {"a first cluster out of range", 16,
     [](SmallVolume& v) { v.setCluster("A       TXT", 0xFFF0); }, "past the volume's data area"},
    {"cross-linked files", 16, [](SmallVolume& v) { v.setFat(v.b[0], v.a[1]); }, "(cross-linked)"},
    {"a free cluster in a chain", 16, [](SmallVolume& v) { v.setFat(v.a[1], 0); },
     "which the FAT marks free"},
    {"a bad cluster in a chain", 16, [](SmallVolume& v) { v.setFat(v.a[0], 0xFFF7); },
     "which the FAT marks bad"},
    {"a chain short of its size", 16, [](SmallVolume& v) { v.setFat(v.a[0], v.end()); },
     "/A.TXT: its cluster chain ends after"},
    {"a huge size", 16, [](SmallVolume& v) { v.setSize("A       TXT", 0xFFFFFFFF); },
     "/A.TXT: it claims 4294967295 bytes, more than the volume's"},
    {"a size with no cluster", 16, [](SmallVolume& v) { v.setCluster("B       TXT", 0); },
     "/B.TXT: it claims"},
    {"a folder pointing at its parent", 16,
     [](SmallVolume& v) { v.setCluster("INNER      ", v.sub.front()); }, "/SUB/INNER: the folder"},
    {"a folder pointing at itself", 16,
     [](SmallVolume& v) { v.setFat(v.sub.back(), v.sub.front()); },
     "/SUB: its cluster chain loops"},
    {"a FAT32 root cluster out of range", 32,
     [](SmallVolume& v) { put(v.bytes, 44, 0x0FFFFFF0, 4); },
     "/: the folder starts at cluster 268435440"},
    {"a FAT32 root at cluster 0", 32, [](SmallVolume& v) { put(v.bytes, 44, 0, 4); },
     "/: the folder starts at cluster 0"},
    {"a FAT32 cycle", 32, [](SmallVolume& v) { v.setFat(v.a.back(), v.a.front()); },
     "/A.TXT: its cluster chain loops back"},
};

TEST(FatMalformed, EachFaultIsAProblemLineAndTheWalkGoesOn) {
    if (const std::string missing = test::missingFatTools(); !missing.empty())
        GTEST_SKIP() << missing;
    // A new volume per case keeps one case's patch out of the next.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmallVolume v(c.bits);
        ASSERT_TRUE(v.made);
        // Guards the a[1] and back() indexing in the patches.
        ASSERT_EQ(v.a.size(), 3u);
        c.patch(v);
        // Every cluster of A.TXT and the folder's first sector unreadable too.
        const ByteRange aBytes{v.facts.clusterOffset(v.a.front()),
                               v.facts.clusterOffset(v.a.back() + 1)};
        // The range runs from A's first cluster to the end of its last. For example, clusters 3 to
        // 5 give clusterOffset(3) up to clusterOffset(6), so the walk must reach A's path to
        // report it.
        const UnreadableBytes bad({aBytes});
        // The volume is built from the patched bytes, so the walk sees the fault.
        MemoryVolumeBytes volume(v.bytes);
        const DamageReport report = damagedFiles(volume, bad);
        // An empty failure means the walk ran to its end and did not refuse the volume.
        EXPECT_EQ(report.failure, "");
        bool found = false;
        for (const std::string& p : report.problems)
            found |= p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << "problems: "
                           << (report.problems.empty() ? "none" : report.problems[0]);
    }
}

// Bytes that claim anything: a boot sector whose FAT would lie past the volume's end, and no boot
// sector at all, are failures, not walks.
TEST(FatMalformed, BootSectorsThatCannotBeWalked) {
    if (const std::string missing = test::missingFatTools(); !missing.empty())
        GTEST_SKIP() << missing;
    SmallVolume v(16);
    ASSERT_TRUE(v.made);
    std::vector<uint8_t> bytes = v.bytes;
    // With 0xFFFF reserved sectors the FAT starts far past the volume, which the cut below ends
    // just after the data area's start.
    put(bytes, 14, 0xFFFF, 2);  // reserved sectors: the FAT starts 32 MiB in
    bytes.resize(static_cast<std::size_t>(v.facts.dataStart) + 4096);
    MemoryVolumeBytes cut(bytes);
    EXPECT_NE(damagedFiles(cut, {}).failure, "");
    // 64 KiB of zeros holds no boot sector of any kind the walker knows.
    MemoryVolumeBytes zeros(std::vector<uint8_t>(65536, 0));
    EXPECT_EQ(damagedFiles(zeros, {}).failure,
              "the volume's first sector is no FAT or NTFS boot sector");
}

}  // namespace
}  // namespace sectorama
