// SPDX-License-Identifier: GPL-3.0-or-later
// Disk and volume discovery, geometry and the mount table, on fake sysfs trees and mountinfo text.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "platform/linux/block_devices.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/volume_letters.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first, so nested sysfs-style paths such as sdb/queue/logical_block_size
// can be written in one call. Each value is followed by a newline.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// A /sys/block look-alike: one folder per device with the files discovery reads.
class FakeSysBlock {
  public:
    // The defaults give a disk of 2048 × 512 = 1 MiB with no backing file.
    struct Device {
        std::string name;
        uint64_t sectors = 2048;   // sysfs "size", 512-byte units
        bool backingFile = false;  // loop devices: attached to a file
    };

    // Devices get dev numbers 8:0, 8:1, … in list order, and each is marked not removable. A loop
    // device also gets loop/backing_file, which names an image only when backingFile is set;
    // otherwise the file is empty, as loop3 below has.
    explicit FakeSysBlock(const std::vector<Device>& devices) {
        int minor = 0;
        for (const Device& d : devices) {
            const fs::path dir = root() / d.name;
            writeFile(dir / "size", std::to_string(d.sectors));
            writeFile(dir / "dev", "8:" + std::to_string(minor++));
            writeFile(dir / "removable", "0");
            if (d.name.starts_with("loop"))
                writeFile(dir / "loop" / "backing_file", d.backingFile ? "/img/" + d.name : "");
        }
    }
    // A partition is a folder inside its disk's folder, marked by a "partition" file holding its
    // number. Its dev is 259:number, so the minor equals the partition number.
    void addPartition(const std::string& disk, const std::string& name, int number,
                      uint64_t sectors = 1024) {
        const fs::path dir = root() / disk / name;
        writeFile(dir / "partition", std::to_string(number));
        writeFile(dir / "size", std::to_string(sectors));
        writeFile(dir / "dev", "259:" + std::to_string(number));
    }
    // Nodes are reported under the fixed "/dev", so the expected node of sdb is "/dev/sdb".
    fs::path root() const { return temp_ / "block"; }
    fs::path dev() const { return "/dev"; }

  private:
    test::TempDir temp_;
};

std::vector<std::string> namesOf(const std::vector<BlockDevice>& devices) {
    std::vector<std::string> names;
    for (const BlockDevice& d : devices) names.push_back(d.name);
    return names;
}

// Disks are grouped by kind: sd, nvme, vd, mmcblk, hd, then loop. Within a kind they follow
// natural order, so sdaa comes after sdb and loop10 after loop2.
TEST(LinuxDiskDiscovery, NumbersDisksByKindThenNaturalOrderAndSkipsWhatIsNoDisk) {
    const FakeSysBlock sys({
        {"loop10", 2048, true},
        {"loop2", 2048, true},
        {"loop3", 2048, false},
        {"sdaa"},
        {"sdb"},
        {"sda"},
        {"vda"},
        {"nvme1n1"},
        {"nvme0n2"},
        {"nvme0n1"},
        {"nvme0c0n1"},
        {"mmcblk0"},
        {"mmcblk0boot0"},
        {"mmcblk0rpmb"},
        {"hda"},
        {"zram0"},
        {"ram0"},
        {"dm-0"},
        {"sr0"},
        {"sdc", 0},
    });
    // Left out: loop3 (empty backing file), the controller path nvme0c0n1, mmcblk0boot0 and
    // mmcblk0rpmb, zram0, ram0, dm-0, sr0, and sdc, whose size is 0 sectors.
    EXPECT_EQ(namesOf(physicalDisks(sys.root(), sys.dev())),
              (std::vector<std::string>{"sda", "sdb", "sdaa", "nvme0n1", "nvme0n2", "nvme1n1",
                                        "vda", "mmcblk0", "hda", "loop2", "loop10"}));
}

TEST(LinuxDiskDiscovery, DeviceFactsComeFromTheDiskAndPartitionsFollowTheirNumbers) {
    // 4194304 sectors of 512 bytes is 2 GiB, though the queue below declares 4096-byte logical
    // blocks.
    FakeSysBlock sys({{"sdb", 4194304}});
    writeFile(sys.root() / "sdb" / "queue" / "logical_block_size", "4096");
    writeFile(sys.root() / "sdb" / "removable", "1");
    // Partitions are added in the order 10, 2, 1 and must come back in numeric order 1, 2, 10, not
    // the name order sdb1, sdb10, sdb2.
    sys.addPartition("sdb", "sdb10", 10);
    sys.addPartition("sdb", "sdb2", 2, 8);
    sys.addPartition("sdb", "sdb1", 1);

    const std::vector<BlockDevice> disks = physicalDisks(sys.root(), sys.dev());
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].node, "/dev/sdb");
    // sysfs size counts 512-byte units whatever the logical sector size, so the byte count is
    // sectors × 512 here, not × 4096.
    EXPECT_EQ(disks[0].sizeBytes, 4194304ull * 512);
    EXPECT_EQ(disks[0].bytesPerSector, 4096u);
    EXPECT_TRUE(disks[0].removable);

    const std::vector<BlockDevice> parts = partitionsOf(disks[0], sys.dev());
    EXPECT_EQ(namesOf(parts), (std::vector<std::string>{"sdb1", "sdb2", "sdb10"}));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].partition, 2);
    EXPECT_EQ(parts[1].sizeBytes, 8u * 512);
    // sdb2's folder has no queue, so its sector size can only come from its disk.
    EXPECT_EQ(parts[1].bytesPerSector, 4096u);
    EXPECT_EQ(parts[1].major, 259u);
    EXPECT_EQ(parts[1].minor, 2u);
}

// A letter must not depend on whether a file system is recognised: a volume whose boot sector was
// damaged keeps its letter, and the volumes after it keep theirs.
TEST(LinuxDiskDiscovery, EveryPartitionAndEveryBareDiskGetsALetterInDiskAndPartitionOrder) {
    // sda has three partitions, sdb one, vda none, and loop0 is an attached loop device with no
    // partitions.
    FakeSysBlock sys({{"sda"}, {"sdb"}, {"vda"}, {"loop0", 2048, true}});
    sys.addPartition("sda", "sda1", 1);
    sys.addPartition("sda", "sda2", 2);  // no file system
    sys.addPartition("sda", "sda3", 3);
    sys.addPartition("sdb", "sdb1",
                     1);  // nor here; sdb itself is no volume since it has partitions
    // The probe finds no file system on sda2, sdb1 or loop0. Every other device reads as NTFS,
    // with its own name in the second field.
    const auto probe = [](const BlockDevice& d) -> std::optional<FsIdentity> {
        if (d.name == "sda2" || d.name == "sdb1" || d.name == "loop0") return std::nullopt;
        return FsIdentity{"NTFS", d.name};
    };
    std::vector<std::tuple<char, std::string, std::string>> lettered;
    for (const Volume& v : letteredVolumes(sys.root(), sys.dev(), probe))
        lettered.emplace_back(v.letter, v.device.name, v.fs.name);
    EXPECT_EQ(lettered,
              (std::vector<std::tuple<char, std::string, std::string>>{{'c', "sda1", "NTFS"},
                                                                       {'d', "sda2", ""},
                                                                       {'e', "sda3", "NTFS"},
                                                                       {'f', "sdb1", ""},
                                                                       {'g', "vda", "NTFS"},
                                                                       {'h', "loop0", ""}}));
}

TEST(LinuxDiskDiscovery, GeometryCountsWholeCylindersOfTheDiskSize) {
    struct Row {
        uint64_t sizeBytes;
        uint32_t bytesPerSector;
        bool removable;
        int64_t cylinders;
        uint32_t mediaType;
    };
    // A cylinder here is 255 × 63 × 512 = 8,225,280 bytes. For example, 64 MiB = 67,108,864 bytes
    // gives 8 whole cylinders, and 4 TiB holds 8,589,934,592 sectors of 512 bytes. The last field
    // is 12 for a fixed disk and 11 for a removable one.
    const Row rows[] = {
        {64ull << 20, 512, false, 8, 12},
        {64ull << 20, 4096, true, 8, 11},       // counted in 512-byte sectors all the same
        {256ull << 30, 512, false, 33418, 12},  // 5,499,904 bytes short of another cylinder
        {4ull << 40, 512, false, 534698, 12},   // beyond 32-bit sector counts
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.sizeBytes) + "/" + std::to_string(row.bytesPerSector));
        const DiskGeometry g = synthesiseGeometry(row.sizeBytes, row.bytesPerSector, row.removable);
        EXPECT_EQ(g.cylinders, row.cylinders);
        EXPECT_EQ(g.mediaType, row.mediaType);
        EXPECT_EQ(g.tracksPerCylinder, 255u);
        EXPECT_EQ(g.sectorsPerTrack, 63u);
        EXPECT_EQ(g.bytesPerSector, 512u);
    }
    // A sector size of 0 yields no cylinders at all.
    EXPECT_EQ(synthesiseGeometry(64ull << 20, 0, false).cylinders, 0) << "unknown sector size";
}

TEST(LinuxMountTable, FindsTheMountHoldingAPath) {
    test::TempDir temp;
    // \040 in a mountinfo path is an escaped space. Mount 43 is made on /mnt/a after 41. Mount 44
    // is a bind of /sub from the same 7:1 device as 40. The garbage line must be skipped, leaving
    // 7 entries.
    writeFile(temp / "mountinfo",
              "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
              "30 22 0:25 / /dev/shm rw shared:2 master:1 - tmpfs tmpfs rw\n"
              "40 22 7:1 / /mnt/my\\040disk rw - vfat /dev/loop1 rw\n"
              "41 22 0:40 / /mnt/a rw - tmpfs none rw\n"
              "42 41 8:17 / /mnt/a/b rw - xfs /dev/sdb1 rw\n"
              "43 22 8:32 / /mnt/a rw - btrfs /dev/sdc rw\n"
              "44 22 7:1 /sub /srv/bind rw - vfat /dev/loop1 rw\n"
              "garbage line\n");
    const std::vector<MountEntry> table = readMountTable(temp / "mountinfo");
    ASSERT_EQ(table.size(), 7u);

    struct Row {
        const char* path;
        const char* type;
    };
    // "/mnt/ab" must not match the mount at "/mnt/a" by plain string prefix; it falls back to the
    // root mount, ext4.
    const Row rows[] = {
        {"/home/user/file", "ext4"},
        {"/dev/shm/x", "tmpfs"},
        {"/mnt/my disk/dir/f", "vfat"},
        {"/mnt/ab", "ext4"},
        {"/mnt/a/b/c", "xfs"},
        {"/mnt/a/c", "btrfs"},  // 43 hides 41
        {"/", "ext4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const std::optional<MountEntry> mount = mountHolding(table, row.path);
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(mount->type, row.type);
    }
    // The mount point found for 7:1 is the one whose root is "/", with \040 turned back into a
    // space. 7:9 is mounted nowhere.
    EXPECT_EQ(mountPointOf(table, 7, 1), fs::path("/mnt/my disk"));  // not the bind mount of /sub
    EXPECT_EQ(mountPointOf(table, 7, 9), std::nullopt);
}

}  // namespace
}  // namespace sectorama
