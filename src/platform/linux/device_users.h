// SPDX-License-Identifier: GPL-3.0-or-later
// Who uses a block device besides this process: the three traces a user leaves on Linux. A
// kernel mount shows in mountinfo (by device number, or by its source path); a device mapper or
// RAID holder shows under sysfs holders; any other process, a FUSE file system (fusefat) among
// them, only by holding the node open, which /proc/PID/fd shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/block_devices.h"

namespace sectorama {

// Another process that holds one of the devices open.
struct DeviceHolder {
    int pid = 0;
    std::string name;               // its comm
    std::vector<std::string> args;  // its command line
    std::filesystem::path cwd;      // where its relative arguments start
    std::string node;               // the device it holds
};

// The processes other than this one holding any of `devices` open, read from proc (/proc).
// Processes whose descriptors cannot be read (another user's, without root) are passed over.
std::vector<DeviceHolder> processesHolding(const std::vector<BlockDevice>& devices,
                                           const std::filesystem::path& proc);

// One readable text per use of any of `devices`: "/dev/sdb1 is mounted on /media/usb",
// "/dev/sdb1 is held by dm-0", "/dev/sdb1 is held open by process 812 (fusefat /dev/sdb1 /mnt)".
std::vector<std::string> usersOf(const std::vector<BlockDevice>& devices,
                                 const std::filesystem::path& proc);

// True when `file` lies on a file system served from one of `devices`: its device number is one
// of theirs, its mount's source is one of them, or (FUSE) the process serving the mount holds
// one of them open and was given the mount point.
bool holdsFileOn(const std::vector<BlockDevice>& devices, const std::filesystem::path& file,
                 const std::filesystem::path& proc);

// Where the file system on `device` is mounted whole: the mount that names the device by number
// or source, else a FUSE mount whose serving process holds the device open and was given the
// mount point (fusefat names no device in the mount table). nullopt when it is not mounted.
std::optional<std::filesystem::path> mountFolderOf(const BlockDevice& device,
                                                   const std::filesystem::path& proc);

}  // namespace sectorama
