// SPDX-License-Identifier: GPL-3.0-or-later
// Whole disks and partitions as sysfs shows them, and the geometry a disk reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/disk_geometry.h"
#include "platform/types.h"

namespace sectorama {

struct BlockDevice {
    std::string name;                // "sda", "loop0p1"
    std::filesystem::path node;      // "/dev/sda"
    std::filesystem::path sysfsDir;  // "/sys/block/sda", "/sys/block/loop0/loop0p1"
    unsigned major = 0;
    unsigned minor = 0;
    int partition = 0;         // partition number; 0 = whole disk
    uint64_t firstSector = 0;  // a partition's start on its disk, in 512-byte units; 0 for a disk
    uint64_t sizeBytes = 0;
    uint32_t bytesPerSector = 512;       // the disk's logical block size
    bool removable = false;              // the disk's
    std::filesystem::path diskSysfsDir;  // the disk's folder (its own for a disk)
    std::string medium;  // the disk's WWN or serial, a loop disk's backing file; empty when none
    std::string model;   // the disk's model text; empty when it reports none
};

// The disks that count as physical drives, in drive-number order: sd, nvme, vd, mmcblk, hd, then
// loop devices with a backing file; natural order inside a kind (sdb < sdaa, loop2 < loop10).
// Empty devices are left out. Empty when sysBlock cannot be read.
std::vector<BlockDevice> physicalDisks(const std::filesystem::path& sysBlock,
                                       const std::filesystem::path& dev);

// The partitions of a disk from physicalDisks, by partition number.
std::vector<BlockDevice> partitionsOf(const BlockDevice& disk, const std::filesystem::path& dev);

// The disk or partition with device number major:minor, found through sysBlock's sibling
// dev/block; nullopt when sysfs does not know it.
std::optional<BlockDevice> blockDeviceByNumber(const std::filesystem::path& sysBlock,
                                               const std::filesystem::path& dev, unsigned major,
                                               unsigned minor);

}  // namespace sectorama
