// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's map covers exactly the bytes the run was to read, with equal neighbours merged,
// whatever order and overlaps the blocks arrive in.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rescue/map_recorder.h"

namespace sectorama {
namespace {

using Outcome = BlockOutcome;
using S = AreaStatus;

// One call to record: the byte range and what became of it.
struct Record {
    uint64_t position;
    uint64_t size;
    Outcome outcome;
};

// Source size, the records made in order, and the areas, phase and current position the resulting
// map must hold.
struct RecorderCase {
    const char* name;
    uint64_t sourceBytes;
    std::vector<Record> records;
    std::vector<MapArea> areas;
    RunPhase phase;
    uint64_t currentPosition;
};

// NonTried areas give Copying, NonTrimmed ones (even beside BadSector) give Trimming, and
// all-Finished or no areas give Finished. NotWritten counts as NonTried. The current position is
// where the last record ends, cut at the source's end: the retry of block k ends at 2k, and the
// record wholly past a k-byte source leaves k. A later record overrides an earlier one on shared
// bytes, and bytes past the source are dropped.
TEST(MapRecorder, BlocksBecomeAreas) {
    const uint64_t k = 32768;
    const std::vector<RecorderCase> cases{
        {"every block read",
         4 * k,
         {{0, k, Outcome::Read},
          {k, k, Outcome::Read},
          {2 * k, k, Outcome::Read},
          {3 * k, k, Outcome::Read}},
         {{0, 4 * k, S::Finished}},
         RunPhase::Finished,
         4 * k},
        {"aborted after two blocks: a non-tried tail",
         4 * k,
         {{0, k, Outcome::Read}, {k, k, Outcome::Read}},
         {{0, 2 * k, S::Finished}, {2 * k, 2 * k, S::NonTried}},
         RunPhase::Copying,
         2 * k},
        {"nothing recorded", 3 * k, {}, {{0, 3 * k, S::NonTried}}, RunPhase::Copying, 0},
        {"an unreadable block in the middle",
         3 * k,
         {{0, k, Outcome::Read}, {k, k, Outcome::NotRead}, {2 * k, k, Outcome::Read}},
         {{0, k, S::Finished}, {k, k, S::NonTrimmed}, {2 * k, k, S::Finished}},
         RunPhase::Trimming,
         3 * k},
        {"two unreadable blocks in a row are one area",
         3 * k,
         {{0, k, Outcome::NotRead}, {k, k, Outcome::NotRead}, {2 * k, k, Outcome::Read}},
         {{0, 2 * k, S::NonTrimmed}, {2 * k, k, S::Finished}},
         RunPhase::Trimming,
         3 * k},
        {"a block read but not written is to be tried again",
         3 * k,
         {{0, k, Outcome::Read}, {k, k, Outcome::NotWritten}, {2 * k, k, Outcome::Read}},
         {{0, k, S::Finished}, {k, k, S::NonTried}, {2 * k, k, S::Finished}},
         RunPhase::Copying,
         3 * k},
        {"the remainder shorter than a block",
         2 * k + 1536,
         {{0, k, Outcome::Read}, {k, k, Outcome::Read}, {2 * k, 1536, Outcome::NotRead}},
         {{0, 2 * k, S::Finished}, {2 * k, 1536, S::NonTrimmed}},
         RunPhase::Trimming,
         2 * k + 1536},
        {"a block past the source's end is cut there",
         k + 512,
         {{0, k, Outcome::Read}, {k, k, Outcome::Read}},
         {{0, k + 512, S::Finished}},
         RunPhase::Finished,
         k + 512},
        {"a block wholly past the end is left out",
         k,
         {{0, k, Outcome::Read}, {k, k, Outcome::NotRead}},
         {{0, k, S::Finished}},
         RunPhase::Finished,
         k},
        {"a retry that reads a failed block joins its neighbours",
         3 * k,
         {{0, k, Outcome::Read},
          {k, k, Outcome::NotRead},
          {2 * k, k, Outcome::Read},
          {k, k, Outcome::Read}},
         {{0, 3 * k, S::Finished}},
         RunPhase::Finished,
         2 * k},
        {"sectors found bad one by one inside a failed block",
         2 * k,
         {{0, k, Outcome::Read}, {k, k, Outcome::NotRead}, {k + 512, 1024, Outcome::BadSectors}},
         {{0, k, S::Finished},
          {k, 512, S::NonTrimmed},
          {k + 512, 1024, S::BadSector},
          {k + 1536, k - 1536, S::NonTrimmed}},
         RunPhase::Trimming,
         k + 1536},
        {"an empty source has no areas", 0, {{0, k, Outcome::Read}}, {}, RunPhase::Finished, 0},
        {"the largest source a map holds",
         uint64_t{1} << 62,
         {{0, uint64_t{1} << 62, Outcome::Read}},
         {{0, uint64_t{1} << 62, S::Finished}},
         RunPhase::Finished,
         uint64_t{1} << 62},
    };
    for (const RecorderCase& c : cases) {
        MapRecorder recorder(c.sourceBytes);
        for (const Record& r : c.records) recorder.record(r.position, r.size, r.outcome);
        const RescueMap map = recorder.map();
        EXPECT_EQ(map.areas, c.areas) << c.name;
        EXPECT_EQ(map.phase, c.phase) << c.name;
        EXPECT_EQ(map.currentPositionBytes, c.currentPosition) << c.name;
        // Every recorder map in these cases is on its first pass.
        EXPECT_EQ(map.pass, 1u) << c.name;
    }
}

// Random overlapping records against a byte-by-byte model of what the last record said.
TEST(MapRecorder, AgreesWithAByteModelUnderRandomRecords) {
    // A fixed seed makes a failing round repeat exactly.
    std::mt19937_64 random(14);
    // statusOf is parallel to outcomes, so one drawn index gives both the outcome and its expected
    // status; NotWritten and NotTried both leave bytes NonTried.
    const std::vector<Outcome> outcomes{Outcome::Read, Outcome::NotRead, Outcome::NotWritten,
                                        Outcome::NotTried, Outcome::BadSectors};
    const std::vector<S> statusOf{S::Finished, S::NonTrimmed, S::NonTried, S::NonTried,
                                  S::BadSector};
    for (int round = 0; round < 50; ++round) {
        // Sources run from 1 to 300 bytes, never empty.
        const uint64_t source = 1 + random() % 300;
        std::vector<S> model(source, S::NonTried);
        MapRecorder recorder(source);
        for (int i = 0; i < 40; ++i) {
            // Positions reach up to 19 bytes past the end and sizes include 0, so clipping and
            // empty records are exercised.
            const uint64_t position = random() % (source + 20);
            const uint64_t size = random() % 60;
            const std::size_t which = random() % outcomes.size();
            recorder.record(position, size, outcomes[which]);
            // The model clips at the source's end and lets each later record overwrite earlier
            // ones, the behaviour the recorder must match.
            for (uint64_t b = position; b < position + size && b < source; ++b)
                model[b] = statusOf[which];
        }
        const RescueMap map = recorder.map();
        uint64_t expectedStart = 0;
        // The areas must start at 0, follow on without gaps, be non-empty, differ in status from
        // the one before (so merging happened) and agree byte by byte with the model.
        for (std::size_t i = 0; i < map.areas.size(); ++i) {
            const MapArea& area = map.areas[i];
            ASSERT_EQ(area.positionBytes, expectedStart) << "round " << round;
            ASSERT_GT(area.sizeBytes, 0u);
            if (i > 0) {
                ASSERT_NE(area.status, map.areas[i - 1].status) << "round " << round;
            }
            for (uint64_t b = area.positionBytes; b < area.endBytes(); ++b)
                ASSERT_EQ(area.status, model[b]) << "round " << round << " byte " << b;
            expectedStart = area.endBytes();
        }
        // Their end must be exactly the source size, so nothing is missing at the tail.
        ASSERT_EQ(expectedStart, source) << "round " << round;
    }
}

}  // namespace
}  // namespace sectorama
