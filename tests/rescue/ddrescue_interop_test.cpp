// SPDX-License-Identifier: GPL-3.0-or-later
// The maps against GNU ddrescue 1.27 itself: ddrescuelog reads every map we write with the same
// totals as map show, ddrescue carries a rescue on from our map, and map show reads the maps
// ddrescue writes (from files and from a loop device) with ddrescuelog's totals.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/platform_factory.h"
#include "rescue/map_file.h"
#include "rescue/map_recorder.h"
#include "support/cli_run.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::runTool;

// This is 32 KiB, the size of every block that the records and copies below use.
constexpr uint64_t kBlock = 32768;

// Returns a message for the first of the two tools that is missing, or an empty string when both
// are present. Each test skips when the string is not empty.
std::string missingDdrescue() {
    for (const char* tool : {"ddrescue", "ddrescuelog"}) {
        if (!test::haveTool(tool))
            return std::string(tool) + " is not installed (package gddrescue)";
    }
    return {};
}

// The same seed always gives the same bytes. Each byte is the low 8 bits of one 64-bit draw.
std::vector<uint8_t> randomBytes(std::size_t count, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file, with its current size as the length.
std::vector<uint8_t> readFile(const fs::path& file) {
    return test::readAt(file, 0, static_cast<std::size_t>(fs::file_size(file)));
}

// An empty virtual machine: map show reads host paths through it.
struct Machine {
    // Writes a machine that holds nothing, so that --machine has a folder to point at while map
    // show reads host paths.
    Machine() { test::MachineBuilder(dir.path()).write(); }
    test::CliRun mapShow(const fs::path& map, bool json = false) const {
        std::vector<std::string> args{"--machine", dir.path().string(), "map", "show",
                                      map.string()};
        if (json) args.push_back("--json");
        return test::cli(args);
    }
    test::TempDir dir;
};

// ddrescuelog -t and map show on the same file print the same text.
void expectSameTotals(const Machine& machine, const fs::path& map) {
    const test::ToolResult theirs = runTool({"ddrescuelog", "-t", map.string()});
    ASSERT_EQ(theirs.exitCode, 0) << map << ": " << theirs.output;
    const test::CliRun ours = machine.mapShow(map);
    ASSERT_EQ(ours.status, 0) << map << ": " << ours.err;
    EXPECT_EQ(ours.out, theirs.output) << map << "\n" << test::readText(map);
}

TEST(DdrescueInterop, DdrescuelogReadsEveryMapWeWriteWithTheSameTotals) {
    if (const std::string missing = missingDdrescue(); !missing.empty()) GTEST_SKIP() << missing;
    Machine machine;
    auto platform = makePlatform(machine.dir.path().string()).platform;
    ASSERT_TRUE(platform);

    // The records need not cover the source. In the aborted run only 10 of the 1000 blocks are
    // recorded. In the run with a remainder, the last record reaches a full block past block 6,
    // although the source holds only 3 sectors there. In the terabyte run, a NotRead block falls
    // inside an earlier Read record that covers the whole disk.
    struct Record {
        uint64_t position;
        uint64_t size;
        BlockOutcome outcome;
    };
    using O = BlockOutcome;
    auto blocksRead = [](uint64_t count) {
        std::vector<Record> records;
        for (uint64_t b = 0; b < count; ++b) records.push_back({b * kBlock, kBlock, O::Read});
        return records;
    };
    struct Run {
        const char* name;
        uint64_t sourceBytes;
        std::vector<Record> records;
    };
    const std::vector<Run> runs{
        {"clean", 64 * kBlock, blocksRead(64)},
        {"aborted in block 10 of 1000", 1000 * kBlock, blocksRead(10)},
        {"unreadable and unwritable blocks, bad sectors, a remainder",
         6 * kBlock + 3 * 512,
         {{0, kBlock, O::Read},
          {kBlock, kBlock, O::NotRead},
          {2 * kBlock, kBlock, O::NotWritten},
          {3 * kBlock, kBlock, O::BadSectors},
          {4 * kBlock, kBlock, O::Read},
          {5 * kBlock, kBlock, O::NotRead},
          {6 * kBlock, kBlock, O::Read}}},
        {"a terabyte disk with one bad block",
         uint64_t{1} << 40,
         {{0, uint64_t{1} << 40, O::Read}, {12345 * kBlock, kBlock, O::NotRead}}},
    };
    for (const Run& run : runs) {
        MapRecorder recorder(run.sourceBytes);
        for (const Record& r : run.records) recorder.record(r.position, r.size, r.outcome);
        const fs::path file = machine.dir / (std::string(run.name) + ".map");
        // nullopt means the map was written, and each test here stops at the first run that fails
        // to write.
        ASSERT_EQ(writeRescueMapFile(*platform, file.string(), recorder.map(),
                                     {"sectorama-cli test", "", {}}),
                  std::nullopt);
        SCOPED_TRACE(run.name);
        expectSameTotals(machine, file);
    }
}

// A copy that lost some blocks (0xF6 in their place) and was aborted: ddrescue, given our map and
// a source where everything reads, fills in exactly what is missing.
TEST(DdrescueInterop, DdrescueCompletesACopyFromOurMap) {
    if (const std::string missing = missingDdrescue(); !missing.empty()) GTEST_SKIP() << missing;
    test::TempDir dir;
    // The comma operator writes the machine's files before makePlatform is given the folder.
    auto platform =
        makePlatform((test::MachineBuilder(dir.path()).write(), dir.path().string())).platform;
    ASSERT_TRUE(platform);
    const uint64_t blocks = 16;
    const std::vector<uint8_t> source = randomBytes(blocks * kBlock, 7);
    writeFile(dir / "source.img", source);

    // Blocks 3 and 4 not read, 6 read but not written, the run aborted after block 11.
    MapRecorder recorder(source.size());
    std::vector<uint8_t> copy;
    // Only blocks 0 to 11 are recorded and copied, so the copy is 12 blocks long. ddrescue must
    // add blocks 12 to 15 itself.
    for (uint64_t b = 0; b < 12; ++b) {
        BlockOutcome outcome = BlockOutcome::Read;
        if (b == 3 || b == 4) outcome = BlockOutcome::NotRead;
        if (b == 6) outcome = BlockOutcome::NotWritten;
        recorder.record(b * kBlock, kBlock, outcome);
        const auto from = source.begin() + static_cast<std::ptrdiff_t>(b * kBlock);
        if (outcome == BlockOutcome::Read) {
            copy.insert(copy.end(), from, from + static_cast<std::ptrdiff_t>(kBlock));
        } else {
            // The blocks that were not read hold 0xF6, and the block that was not written holds
            // zeros. The copy can then match the source only if ddrescue writes those blocks
            // again.
            copy.insert(copy.end(), kBlock, outcome == BlockOutcome::NotRead ? 0xF6 : 0x00);
        }
    }
    writeFile(dir / "copy.img", copy);
    const std::string map = (dir / "copy.img.map").string();
    ASSERT_EQ(writeRescueMapFile(*platform, map, recorder.map(), {"", "CreateImage", {}}),
              std::nullopt);

    // ddrescue gets the source, the copy and our map, in that order, and carries on from what the
    // map says is missing.
    const test::ToolResult rescue =
        runTool({"ddrescue", "-q", "--retry-passes=3", (dir / "source.img").string(),
                 (dir / "copy.img").string(), map});
    ASSERT_EQ(rescue.exitCode, 0) << rescue.output;
    EXPECT_TRUE(readFile(dir / "copy.img") == source);
    const MapParse after = readRescueMapFile(*platform, map);
    ASSERT_TRUE(after.map) << after.message();
    // After the run, ddrescue's own map reads back as a single Finished area over the whole
    // source.
    EXPECT_EQ(after.map->areas, (std::vector<MapArea>{{0, source.size(), AreaStatus::Finished}}));
}

// Maps made by ddrescue itself from a file, with read errors from its test mode.
TEST(DdrescueInterop, MapShowReadsDdrescuesOwnMaps) {
    if (const std::string missing = missingDdrescue(); !missing.empty()) GTEST_SKIP() << missing;
    Machine machine;
    const fs::path source = machine.dir / "source.img";
    writeFile(source, randomBytes(1 << 20, 3));
    // Two unreadable stretches for ddrescue's test mode.
    const fs::path faults = machine.dir / "faults.map";
    // The map marks 0x10000 + 0x2000 (8 KiB) and 0x62000 + 0x400 (1 KiB) as bad. Its areas end at
    // 0x62400 + 0x9DC00 = 0x100000, the 1 MiB size of the source.
    std::ofstream(faults) << "0x0 + 1\n0x0 0x10000 +\n0x10000 0x2000 -\n0x12000 0x50000 +\n"
                             "0x62000 0x400 -\n0x62400 0x9DC00 +\n";
    struct Made {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Made> runs{
        {"whole", {}},
        {"errors retried to the end", {"--test-mode=" + faults.string()}},
        {"no scraping", {"-n", "--test-mode=" + faults.string()}},
        {"no trimming", {"-N", "--test-mode=" + faults.string()}},
        {"stopped at the first bad area, while trimming",
         {"-e", "0", "--test-mode=" + faults.string()}},
        {"part of the source: a non-tried tail", {"-s", "0x30000"}},
        {"a domain that starts inside the source", {"-i", "0x1000", "-s", "0x30000"}},
    };
    // Run i writes outI.img and outI.map, so out1.map is the run whose errors are retried to the
    // end.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        const fs::path out = machine.dir / ("out" + std::to_string(i) + ".img");
        const fs::path map = machine.dir / ("out" + std::to_string(i) + ".map");
        std::vector<std::string> argv{"ddrescue", "-q"};
        argv.insert(argv.end(), runs[i].options.begin(), runs[i].options.end());
        argv.insert(argv.end(), {source.string(), out.string(), map.string()});
        const test::ToolResult made = runTool(argv);
        // ddrescue's exit status is not checked here; the run only needs to have written a map.
        ASSERT_TRUE(fs::exists(map)) << made.output;
        expectSameTotals(machine, map);
    }
    // The JSON holds the same numbers: 8 KiB and 1 KiB unreadable, retried to bad sectors.
    const test::CliRun json = machine.mapShow(machine.dir / "out1.map", true);
    // 8192 + 1024 = 9216 bytes lie in two bad areas. The remaining 1048576 − 9216 = 1039360 bytes
    // are rescued in three areas: before, between and after the two bad stretches.
    EXPECT_NE(json.out.find("\"badSector\": {\"bytes\": 9216, \"areas\": 2}"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"rescued\": {\"bytes\": 1039360, \"areas\": 3}"), std::string::npos)
        << json.out;
}

// ddrescue reading a real block device with direct I/O writes its map in the device's sectors.
TEST(DdrescueInterop, MapShowReadsAMapDdrescueMadeFromALoopDevice) {
    if (const std::string missing = missingDdrescue(); !missing.empty()) GTEST_SKIP() << missing;
    if (const std::string missing = test::missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    Machine machine;
    const fs::path backing = machine.dir / "disk.img";
    writeFile(backing, randomBytes(2 << 20, 5));
    test::LoopDevice loop(backing);
    ASSERT_TRUE(loop.attached()) << loop.problem();
    const fs::path faults = machine.dir / "faults.map";
    // One bad area of 0x10000 bytes (64 KiB) lies at 0x40000. The areas end at 0x50000 + 0x1B0000
    // = 0x200000, the 2 MiB size of the backing file.
    std::ofstream(faults) << "0x0 + 1\n0x0 0x40000 +\n0x40000 0x10000 -\n0x50000 0x1B0000 +\n";
    const fs::path out = machine.dir / "rescued.img";
    const fs::path map = machine.dir / "rescued.map";
    const test::ToolResult made =
        runTool({"ddrescue", "-q", "--idirect", "-n", "--test-mode=" + faults.string(), loop.node(),
                 out.string(), map.string()});
    ASSERT_TRUE(fs::exists(map)) << made.output;
    expectSameTotals(machine, map);
    const test::CliRun json = machine.mapShow(map, true);
    // 2097152 is 2 MiB, the size of the loop device's backing file.
    EXPECT_NE(json.out.find("\"domainEnd\": 2097152"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace sectorama
