// SPDX-License-Identifier: GPL-3.0-or-later
// The NTFS walker's parts on hand-made inputs: where a stream's unreadable bytes fall within it,
// paths through orphaned, looping and unnamed parents, and names in UTF-16.
#include <gtest/gtest.h>

#include "damage/ntfs_names.h"
#include "damage/ntfs_paths.h"
#include "damage/ntfs_stream.h"

namespace sectorama {
namespace {

TEST(NtfsStreamDamage, OffsetsAreWithinTheStreamClippedAndSparseRunsHaveNone) {
    constexpr int64_t kCluster = 4096;
    // VCN 0-1 at LCN 100, VCN 2-5 sparse, VCN 6-7 at LCN 10.
    const std::vector<DataRun> runs{{0, 2, 100}, {2, 4, std::nullopt}, {6, 2, 10}};
    struct Case {
        const char* name;
        std::vector<ByteRange> bad;
        int64_t clip;
        std::vector<ByteRange> offsets;
    };
    const std::vector<Case> cases{
        {"second cluster",
         {{101 * kCluster + 512, 101 * kCluster + 1024}},
         8 * kCluster,
         {{kCluster + 512, kCluster + 1024}}},
        {"later run, in order",
         {{10 * kCluster, 10 * kCluster + 512}, {100 * kCluster, 100 * kCluster + 1}},
         8 * kCluster,
         {{0, 1}, {6 * kCluster, 6 * kCluster + 512}}},
        {"past the data size",
         {{11 * kCluster + 100, 11 * kCluster + 4000}},
         7 * kCluster + 2000,
         {{7 * kCluster + 100, 7 * kCluster + 2000}}},
        {"wholly past it", {{11 * kCluster + 2000, 11 * kCluster + 4000}}, 7 * kCluster + 2000, {}},
        {"beside the runs", {{50 * kCluster, 60 * kCluster}}, 8 * kCluster, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unreadableInStream(runs, kCluster, UnreadableBytes(c.bad), c.clip), c.offsets);
    }
    const NtfsStream stream{runs, kCluster, 8 * kCluster};
    const auto pieces = storedPieces(stream, kCluster, 7 * kCluster);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].volumeOffset, 101 * kCluster);
    EXPECT_EQ(pieces[1].streamOffset, 6 * kCluster);
    EXPECT_EQ(pieces[1].length, kCluster);
}

TEST(NtfsPaths, ParentsThatAreMissingLoopingOrUnnamedAreMarked) {
    // 5 root; 6 folder "a" in the root; 7 file "f" in a; 8 file under a stale reference to a;
    // 9 and 10 folders that are each other's parent; 11 file in 9; 12 unnamed; 13 file in 12.
    std::vector<NtfsNode> nodes(14);
    const auto set = [&](uint64_t r, const char* name, uint64_t parent, bool folder) {
        nodes[r] = {name, parent, 1, 3, true, folder, false};
    };
    set(5, ".", 5, true);
    set(6, "a", 5, true);
    set(7, "f", 6 | (uint64_t{1} << 48), false);
    set(8, "old", 6 | (uint64_t{2} << 48), false);
    set(9, "x", 10, true);
    set(10, "y", 9, true);
    set(11, "in-loop", 9, false);
    nodes[12].unreadable = true;
    nodes[12].inUse = true;
    set(13, "g", 12, false);
    std::vector<std::string> problems;
    EXPECT_EQ(ntfsPath(nodes, 5, problems), "/");
    EXPECT_EQ(ntfsPath(nodes, 7, problems), "/a/f");
    EXPECT_EQ(ntfsPath(nodes, 8, problems), "<orphan>/old");
    EXPECT_EQ(ntfsPath(nodes, 12, problems), "<record 12>");
    EXPECT_EQ(ntfsPath(nodes, 13, problems), "<record 12>/g");
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(ntfsPath(nodes, 11, problems).substr(0, 6), "<loop>");
    EXPECT_EQ(problems,
              std::vector<std::string>{"the parent references of MFT record 11 form a loop"});
    EXPECT_EQ(ntfsPath(nodes, 400, problems), "<record 400>");
}

TEST(NtfsNames, Utf16BecomesUtf8AndLoneSurrogatesAreReplaced) {
    // "é", "日", U+1F600 as a pair, then a lone high surrogate.
    const std::vector<uint8_t> bytes{0xE9, 0x00, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8};
    EXPECT_EQ(utf8FromUtf16le(bytes), "é日\xF0\x9F\x98\x80\xEF\xBF\xBD");
    EXPECT_GT(nameRank(1), nameRank(0));
    EXPECT_GT(nameRank(0), nameRank(2));
    EXPECT_EQ(nameRank(3), nameRank(1));
}

}  // namespace
}  // namespace sectorama
