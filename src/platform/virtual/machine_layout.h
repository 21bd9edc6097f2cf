// SPDX-License-Identifier: GPL-3.0-or-later
// Where every disk and volume of a virtual machine lies in its image files.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/virtual/machine_config.h"
#include "platform/virtual/virtual_device.h"

namespace sectorama {

struct DeviceLayout {
    std::filesystem::path image;
    uint64_t firstByte = 0;
    uint64_t byteLength = 0;
    DiskGeometry geometry;
    std::shared_ptr<ImageFaults> faults;  // shared by every device on the same image file
    OpenPolicy open = OpenPolicy::Ok;
    bool lockOk = true;
    uint64_t capacityBytes = 0;  // what the device reports as its size
    std::string mounted = {};    // where it counts as mounted; empty = not
};

struct MachineLayout {
    std::map<int, DeviceLayout> disks;
    std::map<char, DeviceLayout> volumes;
    std::map<std::filesystem::path, std::shared_ptr<const ImageFaults>>
        fileFaults;  // by canonical path
};

struct MachineLayoutResult {
    std::optional<MachineLayout> layout;
    std::string error;  // "<file>:<line>: <problem>"
};

// Reads each disk's partition table for the volumes that are partitions, and checks that every
// partition lies inside its image. Reads only.
MachineLayoutResult layOutMachine(const MachineConfig& config);

}  // namespace sectorama
