// SPDX-License-Identifier: GPL-3.0-or-later
// machine.ini as data, read and checked in full before anything uses it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/virtual/sector_ranges.h"

namespace sectorama {

enum class OpenPolicy { Ok, Denied, Missing };

// Behaviour shared by disks and volumes.
struct DeviceFaults {
    OpenPolicy open = OpenPolicy::Ok;
    bool lockOk = true;
    SectorRanges unreadable;
    SectorRanges unwritable;
    std::string mounted;  // where the device counts as mounted ("/media/x"); empty = not mounted
};

// An NVMe disk: its SMART / Health Information log page (512 bytes as `nvme smart-log -b` writes
// it) and its Identify Controller texts; an empty text takes the disk's default.
struct NvmeDiskConfig {
    std::filesystem::path page;
    std::string model;
    std::string serial;
    std::string firmware;
};

// A disk behind a USB bridge: the ATA pass-through forms the bridge passes.
enum class UsbBridge { Ata16, Ata12Only, PassesNothing };

struct DiskConfig {
    int number = 0;
    int line = 0;  // of its section header
    std::filesystem::path image;
    DeviceFaults faults;
    std::optional<DiskGeometry> geometry;  // nullopt = auto
    std::vector<std::filesystem::path> smart;
    std::string model;   // what the disk calls itself
    bool remap = false;  // writes reallocate unreadable sectors, and S.M.A.R.T. counts them
    std::optional<NvmeDiskConfig> nvme;
    std::optional<UsbBridge> usbBridge;  // nullopt: attached directly
};

struct VolumeConfig {
    char letter = 0;
    int line = 0;
    std::optional<int> disk;  // a partition of a disk image ...
    int partition = 0;
    int partitionLine = 0;
    std::optional<std::filesystem::path> image;  // ... or a standalone image
    std::string label;
    std::string fs;  // empty = detect from the boot sector
    std::optional<std::filesystem::path> root;
    DeviceFaults faults;
};

// A host file with injected faults, such as an image file whose blocks cannot all be read.
struct FileConfig {
    std::string name;
    int line = 0;
    std::filesystem::path path;  // need not exist yet
    SectorRanges unreadable;
    SectorRanges unwritable;
};

struct MachineConfig {
    std::filesystem::path dir;
    std::filesystem::path iniFile;
    bool safeMode = false;
    bool nt = true;
    std::map<int, DiskConfig> disks;
    std::map<char, VolumeConfig> volumes;
    std::map<std::string, FileConfig> files;
};

struct MachineConfigResult {
    std::optional<MachineConfig> config;
    std::string error;  // "<file>:<line>: <problem>"
};

// Reads and checks DIR/machine.ini: known sections and keys, valid values and ranges, image
// files present, no letter or disk number twice. Reads nothing but the file itself.
MachineConfigResult readMachineConfig(const std::filesystem::path& dir);

}  // namespace sectorama
