// SPDX-License-Identifier: GPL-3.0-or-later
// The FAT walker against what mtools reads: FAT12, FAT16 and FAT32 volumes with many files,
// fragmented files, deep folders and long and non-ASCII names, damaged as a rescue leaves an
// image. The files the report names are exactly those mtools reads differently, at exactly the
// bytes it names; the same map gives the same report on the undamaged volume; FAT sectors with
// and without a readable copy, folder sectors and long names on unreadable sectors.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "damage/damage_report.h"
#include "damage/map_unreadable.h"
#include "damage/memory_volume_bytes.h"
#include "rescue/map_parse.h"
#include "support/fat_images.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

std::string randomBytes(std::mt19937& rng, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    test::writeText(file, bytes);
}

// A volume filled through mtools: many files with long names in one folder (a folder of several
// clusters), a folder chain 10 deep, non-ASCII names, and fragmented files (small files written,
// every other one deleted, then larger ones written into the holes).
struct FilledVolume {
    explicit FilledVolume(int fatBits) : bits(fatBits) {
        const int64_t kib = bits == 12 ? 3000 : bits == 16 ? 16384 : 40960;
        made = test::makeFatImage(image, bits, kib, bits == 32 ? 1 : 0);
        if (!made) return;
        std::mt19937 rng(static_cast<uint32_t>(bits));
        const fs::path tree = dir / "tree";
        for (int i = 0; i < 150; ++i)
            writeFile(tree / "many" / ("file number " + std::to_string(i) + " of many.dat"),
                      randomBytes(rng, rng() % 4000));
        fs::path deep = tree / "deep";
        for (int i = 1; i <= 10; ++i) deep /= "level " + std::to_string(i);
        writeFile(deep / "leaf.txt", randomBytes(rng, 3000));
        writeFile(tree / "Ünïcode" / "Résumé ñandú 日本語.txt", randomBytes(rng, 5000));
        writeFile(tree / "Ünïcode" / "🎉 party.bin", randomBytes(rng, 2500));
        writeFile(tree / "README.TXT", randomBytes(rng, 700));
        const fs::path smalls = dir / "smalls";
        for (int i = 0; i < 40; ++i)
            writeFile(smalls / "frag" / ("s" + std::to_string(i)), randomBytes(rng, 1500));
        made = test::copyTreeIn(image, tree) && test::copyTreeIn(image, smalls);
        std::vector<std::string> every;
        for (int i = 0; i < 40; i += 2) every.push_back("::/frag/s" + std::to_string(i));
        made = made && test::mtools("mdel", image, every);
        const fs::path bigs = dir / "bigs";
        for (int i = 0; i < 6; ++i)
            writeFile(bigs / ("big " + std::to_string(i) + ".bin"),
                      randomBytes(rng, 9000 + rng() % 9000));
        made = made && test::copyTreeIn(image, bigs, "::/frag/");
        facts = test::fatFacts(image, bits);
        folders = {"::/many", "::/deep", "::/Ünïcode", "::/frag"};
        std::string path = "::/deep";
        for (int i = 1; i <= 10; ++i) folders.push_back(path += "/level " + std::to_string(i));
    }

    // The volume bytes of every folder's clusters (the FAT12/16 root folder lies before the
    // data area).
    std::vector<ByteRange> folderBytes() const {
        std::vector<ByteRange> ranges;
        std::vector<std::string> all = folders;
        if (bits == 32) all.push_back("::/");
        for (const std::string& folder : all)
            for (const uint64_t c : test::clustersOf(image, folder))
                ranges.push_back({facts.clusterOffset(c), facts.clusterOffset(c + 1)});
        return ranges;
    }

    int bits;
    test::TempDir dir;
    fs::path image = dir / "volume.img";
    bool made = false;
    test::FatFacts facts;
    std::vector<std::string> folders;
};

// The report on an image file with a map of the given bad ranges, through the map's text.
DamageReport reportOn(const fs::path& image, const std::vector<ByteRange>& bad) {
    const auto size = static_cast<int64_t>(fs::file_size(image));
    const MapParse parsed = parseRescueMap(test::ddrescueMap(size, bad));
    EXPECT_TRUE(parsed.map) << parsed.message();
    const VolumeUnreadable unreadable = unreadableOnVolume(*parsed.map, 0, size);
    EXPECT_TRUE(unreadable.bytes) << unreadable.problem;
    MemoryVolumeBytes volume(test::readAt(image, 0, static_cast<std::size_t>(size)));
    return damagedFiles(volume, *unreadable.bytes);
}

fs::path damagedCopy(const FilledVolume& v, const std::vector<ByteRange>& bad) {
    const fs::path copy = v.dir / "damaged.img";
    fs::remove(copy);
    fs::copy_file(v.image, copy);
    test::fillUnreadable(copy, bad);
    return copy;
}

std::map<std::string, const DamagedFile*> dataDamage(const DamageReport& report) {
    std::map<std::string, const DamagedFile*> files;
    for (const DamagedFile& f : report.files)
        if (!f.folder && f.part == DamagedPart::Data) files[f.path] = &f;
    return files;
}

bool inside(const std::vector<ByteRange>& ranges, int64_t at) {
    for (const ByteRange& r : ranges)
        if (at >= r.begin && at < r.end) return true;
    return false;
}

class FatDamage : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (const std::string missing = test::missingFatTools(); !missing.empty())
            GTEST_SKIP() << missing;
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, FatDamage, ::testing::Values(12, 16, 32),
                         [](const ::testing::TestParamInfo<int>& kind) {
                             return "FAT" + std::to_string(kind.param);
                         });

// Sectors scattered over the data area (folders aside, which the folder test covers) and one in
// every fragment of a fragmented file: the report names exactly the files whose bytes mtools
// reads differently, each at exactly the bytes that differ, on the image and on the original.
TEST_P(FatDamage, NamesExactlyTheFilesReadDifferently) {
    FilledVolume v(GetParam());
    ASSERT_TRUE(v.made);
    const std::vector<ByteRange> folders = v.folderBytes();
    std::mt19937 rng(99);
    std::vector<ByteRange> bad;
    const int64_t sectors = (v.facts.bytes - v.facts.dataStart) / 512;
    while (bad.size() < 60) {
        const int64_t at =
            v.facts.dataStart + static_cast<int64_t>(rng() % static_cast<uint64_t>(sectors)) * 512;
        const bool onFolder = std::any_of(folders.begin(), folders.end(), [&](const ByteRange& r) {
            return at < r.end && at + 512 > r.begin;
        });
        if (!onFolder) bad.push_back({at, at + 512 * static_cast<int64_t>(1 + rng() % 3)});
    }
    const std::vector<uint64_t> big = test::clustersOf(v.image, "::/frag/big 1.bin");
    ASSERT_FALSE(big.empty());
    for (std::size_t i = 1; i < big.size(); ++i)
        if (big[i] != big[i - 1] + 1)  // the first cluster of each later fragment
            bad.push_back(
                {v.facts.clusterOffset(big[i]) + 512, v.facts.clusterOffset(big[i]) + 1024});

    const fs::path copy = damagedCopy(v, bad);
    const auto before = test::filesOf(v.image);
    const auto after = test::filesOf(copy);
    ASSERT_GT(before.size(), 150u);
    std::set<std::string> differ;
    for (const auto& [path, bytes] : before) {
        const auto it = after.find(path);
        ASSERT_NE(it, after.end()) << path << " lost from the folder tree";
        if (it->second != bytes) differ.insert(path);
    }
    ASSERT_FALSE(differ.empty());

    const DamageReport report = reportOn(copy, bad);
    EXPECT_EQ(report.failure, "");
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    const auto named = dataDamage(report);
    std::set<std::string> namedPaths;
    for (const auto& [path, file] : named) namedPaths.insert(path);
    EXPECT_EQ(namedPaths, differ);
    EXPECT_TRUE(namedPaths.count("/frag/big 1.bin"));
    for (const auto& [path, file] : named) {
        const std::string& was = before.at(path);
        const std::string& is = after.at(path);
        int64_t count = 0;
        for (const ByteRange& r : file->offsets) {
            count += r.size();
            ASSERT_LE(r.end, static_cast<int64_t>(is.size())) << path;
            for (int64_t i = r.begin; i < r.end; ++i)
                ASSERT_EQ(static_cast<uint8_t>(is[static_cast<std::size_t>(i)]), 0xF6) << path;
        }
        EXPECT_EQ(file->unreadableBytes, count) << path;
        for (std::size_t i = 0; i < was.size(); ++i)
            if (was[i] != is[i]) {
                ASSERT_TRUE(inside(file->offsets, static_cast<int64_t>(i))) << path;
            }
    }
    // The map decides, not the bytes read: the undamaged volume gives the same report.
    const DamageReport original = reportOn(v.image, bad);
    EXPECT_EQ(original.files, report.files);
    EXPECT_EQ(original.structures, report.structures);
}

// A sector of the first FAT alone costs no file (its copy stands in); the same sector unreadable
// in both FATs leaves the chains through it unknown, and every file whose chain passes there is
// listed with a note.
TEST_P(FatDamage, FatSectorsComeFromTheCopyOrLeaveChainsUnknown) {
    FilledVolume v(GetParam());
    ASSERT_TRUE(v.made);
    const std::vector<uint64_t> clusters = test::clustersOf(v.image, "::/frag/big 2.bin");
    ASSERT_GT(clusters.size(), 2u);
    // The FAT sector holding the entry of the file's second cluster.
    const int64_t entryByte = static_cast<int64_t>(clusters[1]) * v.bits / 8;
    const int64_t sector = v.facts.fatStart + entryByte / 512 * 512;
    const ByteRange first{sector, sector + 512};
    const ByteRange copy{sector + v.facts.fatBytes, sector + v.facts.fatBytes + 512};

    const DamageReport one = reportOn(damagedCopy(v, {first}), {first});
    EXPECT_TRUE(one.files.empty());
    ASSERT_EQ(one.structures.size(), 1u);
    EXPECT_EQ(one.structures[0].structure, "FAT");
    EXPECT_EQ(one.structures[0].unreadableBytes, 512);
    EXPECT_NE(one.structures[0].meaning.find("read from a FAT copy"), std::string::npos);

    const DamageReport both = reportOn(damagedCopy(v, {first, copy}), {first, copy});
    const auto named = dataDamage(both);
    ASSERT_TRUE(named.count("/frag/big 2.bin"));
    const DamagedFile& big = *named.at("/frag/big 2.bin");
    EXPECT_NE(big.note.find("no copy of the FAT gives"), std::string::npos) << big.note;
    ASSERT_FALSE(big.offsets.empty());
    EXPECT_EQ(big.offsets.back().end,
              static_cast<int64_t>(test::filesOf(v.image).at("/frag/big 2.bin").size()));
    for (const auto& [path, file] : named) EXPECT_FALSE(file->note.empty()) << path;
    std::set<std::string> structures;
    for (const StructureDamage& s : both.structures) structures.insert(s.structure);
    EXPECT_TRUE(structures.count("FAT"));
    EXPECT_TRUE(structures.count("FAT copy"));
}

// A sector of a folder of many files: the folder is named with its lost entries, the files whose
// entries lie elsewhere are still walked (a damaged one among them still named), and mtools too
// lists fewer files. A long name whose entries end on the unreadable sector names its file by
// its short name, as a damaged directory entry.
TEST_P(FatDamage, UnreadableFolderSectorsLoseTheirEntriesOnly) {
    FilledVolume v(GetParam());
    ASSERT_TRUE(v.made);
    const std::vector<uint64_t> many = test::clustersOf(v.image, "::/many");
    ASSERT_FALSE(many.empty());
    // A sector of the folder whose last slot is a long name's and whose next one its short entry.
    std::vector<uint8_t> folder;
    for (const uint64_t c : many) {
        const auto bytes = test::readAt(v.image, static_cast<uint64_t>(v.facts.clusterOffset(c)),
                                        static_cast<std::size_t>(v.facts.clusterBytes));
        folder.insert(folder.end(), bytes.begin(), bytes.end());
    }
    int64_t at = -1;
    for (std::size_t b = 512; b + 32 < folder.size() && at < 0; b += 512) {
        if (folder[b - 32 + 11] == 0x0F && folder[b + 11] != 0x0F && folder[b] != 0) {
            const auto cb = static_cast<std::size_t>(v.facts.clusterBytes);
            at = v.facts.clusterOffset(many[(b - 512) / cb]) + static_cast<int64_t>((b - 512) % cb);
        }
    }
    ASSERT_GE(at, 0) << "no long name ends on a sector boundary";
    const ByteRange lostSector{at, at + 512};
    const std::vector<uint64_t> leaf =
        test::clustersOf(v.image, "::/many/file number 149 of many.dat");
    ASSERT_FALSE(leaf.empty());
    const ByteRange dataSector{v.facts.clusterOffset(leaf[0]),
                               v.facts.clusterOffset(leaf[0]) + 512};

    const fs::path copy = damagedCopy(v, {lostSector, dataSector});
    const DamageReport report = reportOn(copy, {lostSector, dataSector});
    const DamagedFile* folderLine = nullptr;
    const DamagedFile* entryLine = nullptr;
    for (const DamagedFile& f : report.files) {
        if (f.path == "/many" && f.folder) folderLine = &f;
        if (f.part == DamagedPart::Entry) entryLine = &f;
    }
    ASSERT_NE(folderLine, nullptr);
    EXPECT_EQ(folderLine->unreadableBytes, 512);
    EXPECT_NE(folderLine->note.find("unknown"), std::string::npos) << folderLine->note;
    EXPECT_TRUE(dataDamage(report).count("/many/file number 149 of many.dat"));
    ASSERT_NE(entryLine, nullptr);
    EXPECT_EQ(entryLine->path.rfind("/many/", 0), 0u) << entryLine->path;
    EXPECT_NE(entryLine->path.find('~'), std::string::npos) << entryLine->path;
    EXPECT_EQ(entryLine->offsets, (std::vector<ByteRange>{lostSector}));
    std::size_t listedBefore = 0;
    std::size_t listedAfter = 0;
    for (const auto& [path, bytes] : test::filesOf(v.image))
        listedBefore += path.starts_with("/many/");
    for (const auto& [path, bytes] : test::filesOf(copy)) listedAfter += path.starts_with("/many/");
    EXPECT_LT(listedAfter, listedBefore);
}

// The root folder's first sector: a "root folder" line, and mtools too lists fewer entries. A
// folder sector past its last entry (FAT12/16's fixed root): nothing lost, no folder named.
TEST_P(FatDamage, RootFolderAndUnusedFolderSectors) {
    FilledVolume v(GetParam());
    ASSERT_TRUE(v.made);
    const std::vector<uint64_t> rootClusters = test::clustersOf(v.image, "::/");
    const int64_t rootStart = GetParam() == 32
                                  ? v.facts.clusterOffset(rootClusters.at(0))
                                  : v.facts.fatStart + v.facts.fatCount * v.facts.fatBytes;
    const ByteRange root{rootStart, rootStart + 512};
    const fs::path copy = damagedCopy(v, {root});
    const DamageReport report = reportOn(copy, {root});
    ASSERT_EQ(report.structures.size(), 1u);
    EXPECT_EQ(report.structures[0].structure, "root folder");
    EXPECT_EQ(report.structures[0].unreadableBytes, 512);
    EXPECT_NE(report.structures[0].meaning.find("unknown"), std::string::npos);
    EXPECT_LT(test::filesOf(copy).size(), test::filesOf(v.image).size());

    // FAT12/16's fixed root holds 512 entries, its last sector none here.
    if (GetParam() == 32) return;
    const int64_t at = v.facts.dataStart - 512;
    const DamageReport unused = reportOn(damagedCopy(v, {{at, at + 512}}), {{at, at + 512}});
    EXPECT_TRUE(unused.files.empty());
    ASSERT_EQ(unused.structures.size(), 1u);
    EXPECT_EQ(unused.structures[0].structure, "unused folder entries");
}

// Sector 0 unreadable: FAT32 reads its layout from the backup boot sector and names the same
// files; FAT12/16 have none and say why no file can be named.
TEST_P(FatDamage, UnreadableBootSector) {
    FilledVolume v(GetParam());
    ASSERT_TRUE(v.made);
    const std::vector<uint64_t> leaf =
        test::clustersOf(v.image,
                         "::/deep/level 1/level 2/level 3/level 4/level 5/level 6/level 7/level "
                         "8/level 9/level 10/leaf.txt");
    ASSERT_FALSE(leaf.empty());
    const ByteRange data{v.facts.clusterOffset(leaf[0]), v.facts.clusterOffset(leaf[0]) + 512};
    const ByteRange boot{0, 512};
    const DamageReport report = reportOn(damagedCopy(v, {boot, data}), {boot, data});
    ASSERT_FALSE(report.structures.empty());
    EXPECT_EQ(report.structures[0].structure, "boot sector");
    if (GetParam() == 32) {
        EXPECT_EQ(report.failure, "");
        EXPECT_TRUE(dataDamage(report).count(
            "/deep/level 1/level 2/level 3/level 4/level 5/level 6/level 7/level 8/level 9/"
            "level 10/leaf.txt"));
    } else {
        EXPECT_NE(report.failure, "");
        EXPECT_TRUE(report.files.empty());
    }
}

// Unreadable free clusters are one free-space line; an image cut short of its file system
// counts the missing part as unreadable.
TEST_P(FatDamage, FreeSpaceAndAShortImage) {
    FilledVolume v(GetParam());
    ASSERT_TRUE(v.made);
    const int64_t end = v.facts.bytes - v.facts.clusterBytes * 4;
    const ByteRange nearEnd{end, end + 1024};  // the tool fills from the front
    const DamageReport report = reportOn(damagedCopy(v, {nearEnd}), {nearEnd});
    EXPECT_TRUE(report.files.empty());
    ASSERT_EQ(report.structures.size(), 1u);
    EXPECT_EQ(report.structures[0].structure, "free space");
    EXPECT_EQ(report.structures[0].unreadableBytes, 1024);

    fs::resize_file(v.image, static_cast<uint64_t>(v.facts.bytes - v.facts.clusterBytes * 8));
    const DamageReport cut = reportOn(v.image, {});
    EXPECT_EQ(cut.failure, "");
    EXPECT_TRUE(cut.files.empty());
    bool pastEnd = false;
    for (const StructureDamage& s : cut.structures)
        pastEnd |= s.structure == "past the volume's end";
    EXPECT_TRUE(pastEnd);
}

}  // namespace
}  // namespace sectorama
