// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a virtual machine folder for a test: image files and a machine.ini.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sectorama::test {

struct MbrPartition {
    uint8_t type;  // 0x07 NTFS, 0x0C FAT32 LBA, 0x06 FAT16, ...
    uint32_t firstSector;
    uint32_t sectorCount;
};

class MachineBuilder {
  public:
    explicit MachineBuilder(std::filesystem::path dir);

    // [machine] keys, e.g. setMachine("safe_mode", "yes").
    MachineBuilder& setMachine(const std::string& key, const std::string& value);
    // A zero-filled (sparse) disk image of `sectors` sectors as disks/diskN.img, with an MBR
    // holding the given partitions; extra keys go into [disk.N] as given.
    std::filesystem::path addDisk(int n, uint64_t sectors,
                                  const std::vector<MbrPartition>& partitions = {},
                                  const std::map<std::string, std::string>& keys = {});
    // [volume.x] as partition `partition` of disk `disk`.
    MachineBuilder& addPartitionVolume(char letter, int disk, int partition,
                                       const std::map<std::string, std::string>& keys = {});
    // [volume.x] with a standalone image: an absolute path, or one relative to the machine folder.
    MachineBuilder& addImageVolume(char letter, const std::filesystem::path& image,
                                   const std::map<std::string, std::string>& keys = {});
    // [file.name]: the host file `path` (relative to the machine folder, or absolute) with the
    // faults the keys give (unreadable, unwritable).
    MachineBuilder& addFile(const std::string& name, const std::filesystem::path& path,
                            const std::map<std::string, std::string>& keys = {});
    // Writes machine.ini; call after the last add.
    void write() const;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path diskImage(int n) const;

  private:
    std::filesystem::path dir_;
    std::string machineSection_;
    std::vector<std::string> sections_;
};

// Writes `bytes` at byteOffset of a file (which must exist).
void writeAt(const std::filesystem::path& file, uint64_t byteOffset,
             const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readAt(const std::filesystem::path& file, uint64_t byteOffset,
                            std::size_t count);
// A whole file as text; empty when it does not exist.
std::string readText(const std::filesystem::path& file);

// A machine without disks written to `dir` and loaded, for what lives in its folders (the
// S.M.A.R.T. logs); nullptr when it cannot be loaded.
std::unique_ptr<Platform> loadEmptyMachine(const std::filesystem::path& dir);

}  // namespace sectorama::test
