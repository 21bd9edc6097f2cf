// SPDX-License-Identifier: GPL-3.0-or-later
// Loop devices for the tests that need real block devices: attached to image files the test made,
// detached (partitions first) on every path. Nothing else on the machine is written to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace sectorama::test {

// Why this machine cannot run loop device tests (not root, no loop support, a tool missing);
// empty when it can.
std::string missingLoopSupport(std::initializer_list<const char*> tools);

// Creates a sparse file of `bytes` bytes and returns its path.
std::filesystem::path sparseImage(const std::filesystem::path& file, uint64_t bytes);

// Loop devices renumber the machine's disks for everyone: while one exists, every other test
// process that makes loop devices waits (a lock on a file in /run/lock, held for the object's
// life).
class LoopDeviceLock {
  public:
    LoopDeviceLock();
    ~LoopDeviceLock();
    LoopDeviceLock(const LoopDeviceLock&) = delete;
    LoopDeviceLock& operator=(const LoopDeviceLock&) = delete;
};

class LoopDevice {
  public:
    LoopDevice(const std::filesystem::path& image, uint32_t sectorSize = 512);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    bool attached() const { return !node_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& node() const { return node_; }
    std::string partition(int number) const { return node_ + "p" + std::to_string(number); }

    // The kernel here parses no partition tables: partx adds them. A number reused from an earlier
    // attachment may still carry its partitions; they are dropped first.
    bool addPartitions();

    // This disk's \\.\PhysicalDriveN number; -1 when it is not among the disks.
    int diskNumber() const;

  private:
    LoopDeviceLock lock_;
    std::string node_;
    std::string problem_;
    bool partitioned_ = false;
};

}  // namespace sectorama::test
