// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual machine for the boot-record tests: disk 0 with one FAT32 partition d: (sectors 64 to
// 1087), disk 1 blank; and the sectors a backup file may hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama::test {

inline void putLe(std::vector<uint8_t>& s, std::size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The boot sector of a small FAT32 volume whose BPB holds together.
inline std::vector<uint8_t> fat32BootSector(uint32_t totalSectors) {
    std::vector<uint8_t> s(512, 0);
    s[0] = 0xEB;
    s[1] = 0x58;
    s[2] = 0x90;
    const std::string oem = "MSWIN4.1";
    std::copy(oem.begin(), oem.end(), s.begin() + 3);
    putLe(s, 11, 512, 2);
    s[13] = 1;
    putLe(s, 14, 32, 2);  // reserved sectors
    s[16] = 2;            // FATs
    s[21] = 0xF8;
    putLe(s, 32, totalSectors, 4);
    putLe(s, 36, (uint64_t{totalSectors} + 2) * 4 / 512 + 1,
          4);  // sectors per FAT: one entry per cluster
    const std::string type = "FAT32   ";
    std::copy(type.begin(), type.end(), s.begin() + 82);
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

// A master boot record with one partition of `type` from firstSector.
inline std::vector<uint8_t> mbrSector(uint8_t type, uint32_t firstSector, uint32_t sectorCount) {
    std::vector<uint8_t> s(512, 0);
    s[0] = 0xFA;  // boot code, as far as anyone can tell
    s[446 + 4] = type;
    putLe(s, 446 + 8, firstSector, 4);
    putLe(s, 446 + 12, sectorCount, 4);
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

inline std::vector<uint8_t> bytesOf(std::size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

inline void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    { std::ofstream create(file, std::ios::binary | std::ios::trunc); }
    if (!bytes.empty()) writeAt(file, 0, bytes);
}

struct BootRecordMachine {
    static constexpr uint32_t kFirst = 64;
    static constexpr uint32_t kSectors = 1024;

    explicit BootRecordMachine(std::map<std::string, std::string> volumeKeys = {},
                               std::map<std::string, std::string> diskKeys = {}) {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 2048, {{0x0C, kFirst, kSectors}}, diskKeys);
        machine.addDisk(1, 256);
        machine.addPartitionVolume('d', 0, 1, volumeKeys);
        machine.write();
        writeAt(disk(0), uint64_t{kFirst} * 512, fat32BootSector(kSectors));
        reload();
    }
    void reload() {
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }
    std::filesystem::path disk(int n) const {
        return dir / ("disks/disk" + std::to_string(n) + ".img");
    }
    std::vector<uint8_t> diskSector(int n, uint64_t sector) const {
        return readAt(disk(n), sector * 512, 512);
    }
    std::vector<uint8_t> volumeSector() const { return diskSector(0, kFirst); }
    std::filesystem::path file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        writeFile(dir / name, bytes);
        return dir / name;
    }

    TempDir dir;
    std::unique_ptr<Platform> platform;
    ScriptedMessages messages;
};

}  // namespace sectorama::test
