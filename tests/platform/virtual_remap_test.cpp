// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual disk that remaps: reads make unreadable sectors pending (once each), writes
// reallocate them, and its S.M.A.R.T. data carry both counts, recorded or built in. Like a drive,
// it remembers both from one run of the program to the next (remap.ini in the machine folder).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "diagnostics/smart_query.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::TempDir;

struct Counts {
    std::optional<uint64_t> reallocated;
    std::optional<uint64_t> pending;
    bool operator==(const Counts&) const = default;
};

// The raw values of attributes 5 and 197 as a query decodes them (it checks the checksum).
Counts queried(Platform& platform, int disk) {
    const SmartQueryResult query = smartQuery(platform, disk);
    EXPECT_TRUE(query.complete());
    EXPECT_EQ(query.attributes.read, SmartRead::Ok);
    Counts counts;
    for (const AttributeEntry& e : query.attributes.table) {
        if (e.id == 5) counts.reallocated = e.raw;
        if (e.id == 197) counts.pending = e.raw;
    }
    return counts;
}

std::size_t readSector(DeviceHandle& disk, uint64_t sector) {
    std::vector<uint8_t> buffer(512);
    disk.seek(sector * 512);
    return disk.read(buffer);
}

// The counts reach every way a query goes: the disk's own channel on the NT family, and the older
// systems' one driver for all disks, which takes the disk from each command block.
TEST(RemappingDisk, ReadsMakeSectorsPendingAndWritesReallocateThem) {
    for (const auto& [recorded, nt] : {std::pair{false, true}, std::pair{true, true},
                                       std::pair{false, false}, std::pair{true, false}}) {
        SCOPED_TRACE(std::string(recorded ? "recorded replies" : "built-in replies") +
                     (nt ? ", NT" : ", older systems"));
        TempDir dir;
        MachineBuilder machine(dir.path());
        if (!nt) machine.setMachine("nt", "no");
        std::map<std::string, std::string> keys{{"unreadable", "5-6, 9"}, {"remap", "yes"}};
        if (recorded) {
            test::writeRecording(dir.path() / "drive.blob", test::sampleRecording());
            keys["smart"] = "drive.blob";
        }
        machine.addDisk(0, 64, {}, keys);
        machine.addDisk(1, 64);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        Platform& platform = *loaded.platform;
        EXPECT_EQ(queried(platform, 0), (Counts{0, 0}));

        OpenResult disk = platform.open(R"(\\.\PhysicalDrive0)", {kGenericRead | kGenericWrite});
        ASSERT_TRUE(disk.ok());
        EXPECT_EQ(readSector(*disk.handle, 5), 0u);
        EXPECT_EQ(readSector(*disk.handle, 5), 0u);  // the same sector again: still one
        EXPECT_EQ(readSector(*disk.handle, 9), 0u);
        EXPECT_EQ(queried(platform, 0), (Counts{0, 2}));

        // Sectors 4 to 7 written: 5 and 6 are reallocated and read again; 9 stays pending.
        const std::vector<uint8_t> data(4 * 512, 0xF6);
        disk.handle->seek(4 * 512);
        EXPECT_EQ(disk.handle->write(data), data.size());
        EXPECT_EQ(readSector(*disk.handle, 5), 512u);
        EXPECT_EQ(readSector(*disk.handle, 6), 512u);
        EXPECT_EQ(queried(platform, 0), (Counts{2, 1}));
        if (recorded) {
            // Everything else the recording says stays as recorded.
            const SmartQueryResult query = smartQuery(platform, 0);
            EXPECT_EQ(query.attributes.table[0], test::sampleAttributes()[0]);
        }
        // A disk without remap and without a recording gives no S.M.A.R.T. data, as before: its own
        // channel takes no commands, the driver for all disks refuses the ones for it.
        EXPECT_EQ(smartQuery(platform, 1).end,
                  nt ? SmartQueryEnd::NoVersion : SmartQueryEnd::NotEnabled);
    }
}

// Every run is a new platform on the same folder, as every start of the program is.
TEST(RemappingDisk, RemembersItsSectorsFromOneRunToTheNext) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 64, {}, {{"unreadable", "5-6, 9, 20"}, {"remap", "yes"}});
    machine.addDisk(1, 64, {}, {{"unreadable", "3"}, {"remap", "yes"}});
    machine.write();
    const auto run = [&](const std::function<void(Platform&, DeviceHandle&)>& body) {
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        OpenResult disk =
            loaded.platform->open(R"(\\.\PhysicalDrive0)", {kGenericRead | kGenericWrite});
        ASSERT_TRUE(disk.ok());
        body(*loaded.platform, *disk.handle);
    };
    run([](Platform&, DeviceHandle& disk) {
        EXPECT_EQ(readSector(disk, 9), 0u);
        EXPECT_EQ(readSector(disk, 20), 0u);
        const std::vector<uint8_t> data(4 * 512, 0xF6);
        disk.seek(4 * 512);
        EXPECT_EQ(disk.write(data), data.size());
    });
    EXPECT_EQ(test::readText(dir / "remap.ini"), "[disk.0]\nreallocated = 5-6\npending = 9, 20\n");
    run([](Platform& platform, DeviceHandle& disk) {
        EXPECT_EQ(queried(platform, 0), (Counts{2, 2}));
        EXPECT_EQ(readSector(disk, 5), 512u) << "a reallocated sector reads again";
        EXPECT_EQ(readSector(disk, 9), 0u);
        const std::vector<uint8_t> data(512, 0xF6);
        disk.seek(9 * 512);
        EXPECT_EQ(disk.write(data), data.size());
        EXPECT_EQ(queried(platform, 1), (Counts{0, 0}));
    });
    run([](Platform& platform, DeviceHandle&) { EXPECT_EQ(queried(platform, 0), (Counts{3, 1})); });
    std::vector<std::string> stateFiles;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename().string().find("remap") != std::string::npos)
            stateFiles.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(stateFiles, std::vector<std::string>{"remap.ini"}) << "no temporary file is left";
}

// A state file that cannot be read as one is refused with its line, as machine.ini is; the
// machine is not started on counts it cannot trust.
TEST(RemappingDisk, AMalformedStateFileIsRefused) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[disk.0]\nreallocated = 5-x\n", "remap.ini:2: "},
        {"[disk.0]\nspare = 5\n", "remap.ini:2: unknown key 'spare'"},
        {"reallocated = 5\n", "remap.ini:1: "},
        {"[disk.zero]\n", "remap.ini:1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 64, {}, {{"unreadable", "5"}, {"remap", "yes"}});
        machine.write();
        std::ofstream(dir / "remap.ini") << c.text;
        const VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_FALSE(loaded.platform);
        EXPECT_NE(loaded.error.find(c.problem), std::string::npos) << loaded.error;
    }
}

TEST(RemappingDisk, RemapMustBeYesOrNo) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 64, {}, {{"remap", "maybe"}});
    machine.write();
    const VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    EXPECT_FALSE(loaded.platform);
    EXPECT_NE(loaded.error.find("remap must be yes or no"), std::string::npos) << loaded.error;
}

}  // namespace
}  // namespace sectorama
