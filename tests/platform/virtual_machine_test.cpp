// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "device/open_modes.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::TempDir;

// The stream is a temporary, so the text is flushed and the file closed at the end of the
// statement, before the caller loads the machine; an existing file is truncated first.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

TEST(MachineIni, RefusalsNameTheFileTheLineAndTheProblem) {
    const struct {
        const char* ini;
        const char* expected;  // after "<dir>/machine.ini"
    } cases[] = {
        {"[machine]\nspeed = 3\n", ":2: unknown key 'speed' in [machine]"},
        {"[machine]\nsafe_mode = maybe\n", ":2: safe_mode must be yes or no, not 'maybe'"},
        {"[disk.0]\nimage = d.img\nunreadable = 5-2\n", ":3: unreadable: bad sector range '5-2'"},
        {"[disk.0]\nimage = d.img\nunwritable = 1,x\n", ":3: unwritable: bad sector range 'x'"},
        {"[disk.0]\nimage = nothere.img\n", ":2: image file 'nothere.img' does not exist"},
        {"[volume.c]\nimage = d.img\n[volume.C]\nimage = d.img\n",
         ":3: drive letter c: is given twice"},
        {"[disk.0]\nimage = d.img\n[disk.0]\n", ":3: disk 0 is given twice"},
        {"[tape.0]\n", ":1: unknown section [tape.0]"},
        {"image = d.img\n", ":1: key 'image' outside a section"},
        {"[volume.c]\ndisk = 4\npartition = 1\n", ":1: volume c: names disk 4, which is not given"},
        {"[disk.0]\nimage = d.img\n[volume.c]\ndisk = 0\npartition = 2\n",
         ":5: disk 0 has no partition table"},
        {"[disk.0]\nimage = d.img\ngeometry = 10/255\n",
         ":3: geometry must be auto, C/H/S or C/H/S/B, not '10/255'"},
        // Its total sectors and bytes would not fit in 64 bits.
        {"[disk.0]\nimage = d.img\ngeometry = 9000000000000000/255/63\n",
         ":3: geometry value out of range in '9000000000000000/255/63'"},
        {"[volume.c]\nimage = d.img\nroot = nowhere\n", ":3: root folder 'nowhere' does not exist"},
        {"[disk.0]\nopen = ok\n", ":1: disk 0 has no image"},
        {"[file.img]\nunreadable = 3\n", ":1: [file.img] has no path"},
        {"[file.img]\npath = a\nmounted = /x\n", ":3: unknown key 'mounted' in [file.img]"},
    };
    // A fresh folder per case, so one case's files never change the next one's outcome.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        TempDir dir;
        {
            // d.img must exist so the image checks pass on to later keys; the inner braces close
            // the stream so the byte is on disk before the load.
            std::ofstream(dir / "d.img").put('\0');  // one byte: too short for a partition table
        }
        writeFile(dir / "machine.ini", c.ini);
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_FALSE(loaded.platform);
        EXPECT_EQ(loaded.error, (dir / "machine.ini").string() + c.expected);
        // Neither registry.ini nor events.log may appear after a refused load.
        EXPECT_FALSE(std::filesystem::exists(dir / "registry.ini"));
        EXPECT_FALSE(std::filesystem::exists(dir / "events.log"));
    }
}

// The message names machine.ini under the given folder even when the folder itself is missing; it
// does not tell a missing file from an unreadable one.
TEST(MachineIni, AMissingFolderOrFileIsRefused) {
    VirtualLoad loaded = loadVirtualMachine("/nonexistent/machine");
    EXPECT_FALSE(loaded.platform);
    EXPECT_EQ(loaded.error,
              "/nonexistent/machine/machine.ini: cannot be read (missing or not accessible)");
}

TEST(MachineIni, APartitionBeyondItsImageIsRefused) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // The tuples read as {type, first sector, sector count}, as the identity tests below bear out:
    // this one spans sectors 64 to 2063 of a 1000-sector image.
    machine.addDisk(0, 1000, {{0x07, 64, 2000}});
    machine.addPartitionVolume('c', 0, 1);
    machine.write();
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    EXPECT_FALSE(loaded.platform);
    // Searched for rather than compared, since the message begins with the machine.ini path.
    EXPECT_NE(loaded.error.find(":8: partition 1 of disk 0 lies beyond the end of its image"),
              std::string::npos)
        << loaded.error;
}

class VirtualDevices : public ::testing::Test {
  protected:
    // One 8192-sector disk with a single 4096-sector partition at 2048, mapped to c:. Unreadable
    // sectors are given per disk (100, 101, 7000, numbered on the disk) and per volume (10,
    // numbered on the volume, so disk sector 2058).
    void SetUp() override {
        MachineBuilder machine(dir.path());
        // The root folder must exist before loading, since the load refuses a root that does not
        // exist.
        std::filesystem::create_directories(dir / "drives/c");
        machine.setMachine("safe_mode", "yes");
        disk = machine.addDisk(0, 8192, {{0x06, 2048, 4096}},
                               {{"unreadable", "100-101, 7000"}, {"unwritable", "50"}});
        machine.addPartitionVolume(
            'c', 0, 1,
            {{"label", "SYSTEM"}, {"fs", "ntfs"}, {"root", "drives/c"}, {"unreadable", "10"}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
        // Every byte of sector s is s mod 256, e.g. sector 99 holds 99 and sector 2048 holds 0, so
        // a read shows which sector it came from. The pattern goes straight into the image after
        // the load, and handles opened later see it.
        std::vector<uint8_t> pattern(8192 * 512);
        for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i / 512);
        test::writeAt(disk, 0, pattern);
    }

    // Records a non-fatal failure with the path and errno, then hands the handle to the caller,
    // which owns it.
    HandlePtr open(const std::string& path, OpenMode mode) {
        OpenResult r = openDevice(*platform, path, mode);
        EXPECT_TRUE(r.ok()) << path << " errno " << r.error.code;
        return std::move(r.handle);
    }

    // Declared first so it is destroyed last, after the platform that uses files in it.
    TempDir dir;
    // Host path of disk 0's image, as addDisk returns it.
    std::filesystem::path disk;
    std::unique_ptr<Platform> platform;
};

TEST_F(VirtualDevices, AReadStopsBeforeTheFirstUnreadableSector) {
    auto h = open(R"(\\.\PHYSICALDRIVE0)", OpenMode::modeRead);
    std::vector<uint8_t> buf(64 * 512);
    h->seek(64 * 512);  // sectors 64..127 hold 100 and 101
    // The read stops at sector 100: 36 whole sectors, 64 to 99, come back, and the last, sector
    // 99, holds the byte 99.
    EXPECT_EQ(h->read(buf), 36u * 512);
    EXPECT_EQ(buf[35 * 512], 99);
    h->seek(100 * 512);
    // Starting on a bad sector reads zero bytes.
    EXPECT_EQ(h->read(buf), 0u);
    // A volume's own bad sector is bad from the disk too, and the other way round.
    h->seek(2048 * 512 + 10 * 512);
    EXPECT_EQ(h->read(std::span(buf).first(512)), 0u);
    auto c = open(R"(\\.\c:)", OpenMode::modeRead);
    c->seek((7000 - 2048) * 512);
    EXPECT_EQ(c->read(std::span(buf).first(1024)), 0u);
    // Sector 0 of c: is disk sector 2048, whose pattern byte is 2048 mod 256, which is 0.
    c->seek(0);
    EXPECT_EQ(c->read(std::span(buf).first(512)), 512u);
    EXPECT_EQ(buf[0], static_cast<uint8_t>(2048 % 256));
}

TEST_F(VirtualDevices, VolumesAreWindowsOnTheirDiskAndWritesStopAtBadSectorsAndTheEnd) {
    auto c = open(R"(\\.\c:)", OpenMode::modeWrite);
    // 4096 sectors: the volume's size is its partition's, not its disk's.
    EXPECT_EQ(c->size(), 4096u * 512);
    std::vector<uint8_t> ones(1024, 1);
    // The last sector of c:; a 1024-byte write there can place only half.
    c->seek(4095 * 512);
    EXPECT_EQ(c->write(ones), 512u);                    // the volume ends after one sector
    EXPECT_EQ(c->read(std::span(ones).first(10)), 0u);  // write-only handle
    auto d = open(R"(\\.\PhysicalDrive0)", OpenMode::modeWrite);
    d->seek(49 * 512);
    EXPECT_EQ(d->write(ones), 512u);  // sector 50 is unwritable
    // Sector 4095 of c: is disk sector 2048 + 4095 = 6143, so the byte 1 found there in the image
    // shows the volume write went through its window onto the disk.
    EXPECT_EQ(test::readAt(disk, (2048 + 4095) * 512, 1)[0], 1);
}

TEST_F(VirtualDevices, DriveListFsNamesFilesUnderRootAndMachineAnswers) {
    ASSERT_EQ(platform->drives().size(), 1u);
    // A drive entry is the letter followed by the label in brackets.
    EXPECT_EQ(platform->drives()[0].entry, "c: [SYSTEM]");
    // Answers the fs key as written; a letter the machine lacks gives an empty string rather than
    // a failure.
    EXPECT_EQ(platform->volumeFsName("c:"), "ntfs");
    EXPECT_EQ(platform->volumeFsName("e:"), "");
    EXPECT_TRUE(platform->isSafeMode());
    EXPECT_TRUE(platform->isNtPlatform());

    auto file = open(R"(c:\x.RAWC)", OpenMode::modeImageCreate);
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::filesystem::exists(dir / "drives/c/x.RAWC"));
    // pathFsName answers in upper case, for a drive path or a host path under the root, and also
    // for a file that does not exist yet, as sub/new.RAWT does not.
    EXPECT_EQ(platform->pathFsName(R"(c:\x.RAWC)"), "NTFS");
    EXPECT_EQ(platform->pathFsName((dir / "drives/c/sub/new.RAWT").string()), "NTFS");
    // No e: exists, so a path on it cannot be opened.
    EXPECT_FALSE(openDevice(*platform, R"(e:\x)", OpenMode::modeRead).ok());
    // ".." stops at the volume's root folder.
    ASSERT_TRUE(open(R"(c:\..\..\escaped.RAWT)", OpenMode::modeImageCreate));
    EXPECT_TRUE(std::filesystem::exists(dir / "drives/c/escaped.RAWT"));
    // The created file lands in c:'s root, never in the machine folder above it.
    EXPECT_FALSE(std::filesystem::exists(dir / "escaped.RAWT"));
}

// Nothing is run; each request is appended to events.log and reported as done.
TEST_F(VirtualDevices, OutsideActionsAreLoggedNotRun) {
    EXPECT_TRUE(platform->exitWindows(7));
    EXPECT_TRUE(platform->exitWindows(12));
    EXPECT_TRUE(platform->startProgram("cmd", {"/c", "runchk.bat", "c: "}));
    EXPECT_TRUE(platform->openDocument("/opt/help/it's here.htm"));
    std::ifstream log(dir / "events.log");
    std::string all((std::istreambuf_iterator<char>(log)), {});
    // The logged numbers differ from those passed in (7 becomes 2, 12 becomes 8). Words with a
    // space or a quote are put in single quotes, and a quote inside is written as '\'' in the
    // manner of a POSIX shell; plain words stay bare.
    EXPECT_EQ(all,
              "exit-windows 2\n"
              "exit-windows 8\n"
              "start cmd /c runchk.bat 'c: '\n"
              "open '/opt/help/it'\\''s here.htm'\n");
}

// A choice resolves to the image file and extent behind a letter or number; an open of that
// identity reaches the same extent whatever letter it has now, and nothing else.
TEST(VirtualIdentity, AnIdentityOpensItsExtentOrIsRefused) {
    TempDir dir;
    // Rewrites machine.ini in the same folder with the given letter on the given partition and
    // loads a new platform, as a later start of the program would; the image and both partitions
    // (2048 sectors at 2048, 4096 at 4096) stay the same.
    const auto machineWith = [&](char letter, int partition) {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 8192, {{0x06, 2048, 2048}, {0x07, 4096, 4096}},
                        {{"model", "Virtual 4 MiB"}});
        machine.addPartitionVolume(letter, 0, partition);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        return std::move(loaded.platform);
    };
    auto before = machineWith('c', 1);
    const std::optional<DeviceIdentity> c = before->identify(R"(\\.\c:)");
    ASSERT_TRUE(c);
    // The identity names the host image file under disks/, not the drive letter.
    EXPECT_EQ(c->device, (dir / "disks/disk0.img").string());
    EXPECT_FALSE(c->wholeDisk);
    EXPECT_EQ(c->firstSector, 2048u);
    EXPECT_EQ(c->sectorCount, 2048u);
    const std::optional<DeviceIdentity> disk = before->identify(R"(\\.\PhysicalDrive0)");
    ASSERT_TRUE(disk);
    EXPECT_TRUE(disk->wholeDisk);
    EXPECT_EQ(disk->sectorCount, 8192u);
    EXPECT_EQ(disk->model, "Virtual 4 MiB");
    // Unknown letters and disk numbers identify nothing.
    EXPECT_FALSE(before->identify(R"(\\.\q:)"));
    EXPECT_FALSE(before->identify(R"(\\.\PhysicalDrive1)"));
    EXPECT_TRUE(before->openIdentified(*c, {kGenericRead}).ok());

    // The identity follows its extent: d: now covers sectors 2048 to 4095, so the open succeeds
    // with that partition's size.
    auto moved = machineWith('d', 1);  // the same partition, another letter
    OpenResult followed = moved->openIdentified(*c, {kGenericRead});
    ASSERT_TRUE(followed.ok());
    EXPECT_EQ(followed.handle->size(), 2048u * 512);

    auto other = machineWith('c', 2);  // c: is another partition now
    const OpenResult refused = other->openIdentified(*c, {kGenericRead});
    EXPECT_FALSE(refused.ok());
    // Each extent is given as first to last sector: 2048 + 2048 - 1 = 4095 before, 4096 + 4096 - 1
    // = 8191 now.
    EXPECT_EQ(
        refused.problem,
        R"(\\.\c: ()" + c->device +
            ") is no longer the device that was chosen: it was sectors 2048 to 4095 of its "
            "disk, it is now sectors 4096 to 8191 of its disk. Nothing was opened; choose the "
            "drive again.");
}

TEST(VirtualIdentity, MountedDevicesFilesOnVolumesAndCapacity) {
    TempDir dir;
    std::filesystem::create_directories(dir / "drives/c");
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 8192, {{0x06, 2048, 2048}, {0x07, 4096, 4096}});
    // A disk with no partitions; its geometry key sets a capacity apart from the 64-sector image,
    // and mounted marks it in use.
    machine.addDisk(1, 64, {}, {{"geometry", "10/255/63"}, {"mounted", "/media/one"}});
    machine.addPartitionVolume('c', 0, 1, {{"root", "drives/c"}});
    machine.addPartitionVolume('d', 0, 2, {{"mounted", "/media/data"}});
    machine.write();
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    Platform& platform = *loaded.platform;
    // Dereferences identify's answer unchecked; every path passed here is one the machine defines.
    const auto users = [&](const char* path) {
        return platform.deviceUsers(*platform.identify(path));
    };
    EXPECT_EQ(users(R"(\\.\c:)"), std::vector<std::string>{});
    EXPECT_EQ(users(R"(\\.\d:)"), std::vector<std::string>{"d: is mounted on /media/data"});
    EXPECT_EQ(users(R"(\\.\PhysicalDrive0)"),
              std::vector<std::string>{"d: is mounted on /media/data"})
        << "a disk is in use while a partition of it is";
    EXPECT_EQ(users(R"(\\.\PhysicalDrive1)"),
              std::vector<std::string>{R"(\\.\PhysicalDrive1 is mounted on /media/one)"});

    const DeviceIdentity c = *platform.identify(R"(\\.\c:)");
    const DeviceIdentity disk0 = *platform.identify(R"(\\.\PhysicalDrive0)");
    // The same file named by host path under c:'s root and by drive path.
    for (const std::string& file :
         {(dir / "drives/c/sub/image.RAWC").string(), std::string(R"(c:\image.RAWC)")}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(platform.holdsFile(c, file));
        EXPECT_TRUE(platform.holdsFile(disk0, file)) << "the disk holds its partitions' files";
        EXPECT_FALSE(platform.holdsFile(*platform.identify(R"(\\.\d:)"), file));
    }
    // A file in drives/ but outside c:'s root folder is held by no volume.
    EXPECT_FALSE(platform.holdsFile(c, (dir / "drives/image.RAWC").string()));

    // An explicit geometry is the disk's capacity, larger than its image here.
    EXPECT_EQ(platform.identify(R"(\\.\PhysicalDrive1)")->sectorCount, 160650u);
    // 10 × 255 × 63 = 160650 sectors, against 64 in the image; a handle opened for query reports
    // the same capacity in bytes.
    EXPECT_EQ(openDevice(platform, R"(\\.\PhysicalDrive1)", OpenMode::modeQuery).handle->size(),
              160650u * 512);
}

// An image file whose sectors fail where machine.ini says, from its host path or a drive path.
TEST(HostFiles, FaultsOfAFileApplyToEveryOpenOfIt) {
    TempDir dir;
    std::filesystem::create_directories(dir / "drives/c");
    MachineBuilder machine(dir.path());
    // c: is backed by disk 0's whole image rather than a partition of it.
    machine.addImageVolume('c', machine.addDisk(0, 64), {{"root", "drives/c"}});
    // The faults are keyed to the file's path relative to the machine folder, inside c:'s root, so
    // both ways of naming it below reach them.
    machine.addFile("image", "drives/c/image.RAWT", {{"unreadable", "2"}, {"unwritable", "5"}});
    machine.write();
    // Eight sectors of 'x', written before the load.
    std::ofstream(dir / "drives/c/image.RAWT") << std::string(8 * 512, 'x');
    auto platform = loadVirtualMachine(dir.path().string()).platform;
    ASSERT_TRUE(platform);
    for (const std::string& path :
         {(dir / "drives/c/image.RAWT").string(), std::string(R"(c:\image.RAWT)")}) {
        SCOPED_TRACE(path);
        OpenResult file = openDevice(*platform, path, OpenMode::modeImageOpen);
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file.handle->kind(), HandleKind::RegularFile);
        std::vector<uint8_t> buf(4 * 512);
        // From sector 0 the read stops at sector 2: two sectors of the four.
        EXPECT_EQ(file.handle->read(buf), 2u * 512);
        ASSERT_TRUE(file.handle->seek(3 * 512));
        // Sectors 3 to 6 are all readable.
        EXPECT_EQ(file.handle->read(buf), 4u * 512);
        ASSERT_TRUE(file.handle->seek(4 * 512));
        // From sector 4 the write stops at sector 5: one sector of the four.
        EXPECT_EQ(file.handle->write(buf), 512u);
        // Neither the short write nor the reads change the file's length.
        EXPECT_EQ(file.handle->size(), 8u * 512);
    }
}

TEST(HostFiles, SharingCreationAndShortReads) {
    TempDir dir;
    // A machine with no disks or volumes; the image below is a plain host path.
    MachineBuilder(dir.path()).write();
    auto platform = loadVirtualMachine(dir.path().string()).platform;
    ASSERT_TRUE(platform);
    const std::string path = (dir / "image.RAWT").string();
    { std::ofstream(path) << "0123456789"; }
    // modeImageCreate opens the existing file without sharing, so the read open next is refused
    // while it is held.
    OpenResult exclusive = openDevice(*platform, path, OpenMode::modeImageCreate);
    ASSERT_TRUE(exclusive.ok());
    OpenResult shared = openDevice(*platform, path, OpenMode::modeRead);
    EXPECT_FALSE(shared.ok());  // held without sharing
    std::vector<uint8_t> abc{'a', 'b', 'c'};
    EXPECT_EQ(exclusive.handle->write(abc), 3u);
    // Closing releases the file for other opens.
    exclusive.handle->close();
    OpenResult reader = openDevice(*platform, path, OpenMode::modeRead);
    ASSERT_TRUE(reader.ok());
    // A reader holds the file too, so an image open is refused while it stays open.
    EXPECT_FALSE(openDevice(*platform, path, OpenMode::modeImageOpen).ok());  // readers hold it
    std::vector<uint8_t> buf(32);
    EXPECT_EQ(reader.handle->read(buf), 10u);  // no truncation: the old tail stays
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 10), "abc3456789");
    // A missing host file gives ENOENT as the error code.
    EXPECT_EQ(openDevice(*platform, (dir / "none").string(), OpenMode::modeRead).error.code,
              ENOENT);
}

}  // namespace
}  // namespace sectorama

namespace sectorama {
namespace {

// Read-only is the host file's mode; hidden and system are recorded beside the file and go where
// the file goes.
TEST(HostFiles, AttributesStayWithTheirFile) {
    TempDir dir;
    std::filesystem::create_directories(dir / "drives/c");
    MachineBuilder machine(dir.path());
    machine.addImageVolume('c', machine.addDisk(0, 64), {{"root", "drives/c"}});
    machine.write();
    // Moved out of the temporary VirtualLoad, which ends with the statement.
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    // Host path of a name inside c:'s root folder.
    const auto host = [&](const char* name) { return dir / "drives/c" / name; };
    const auto attributes = [&](const char* path) {
        return platform->fileAttributes(path).attributes;
    };
    std::ofstream(host("boot.ini")) << "old";
    std::ofstream(host("new.ini")) << "new";

    // The normal flag is not kept beside others: the attributes read back are 7 alone.
    EXPECT_EQ(platform->setFileAttributes(R"(c:\boot.ini)", 7 | kFileAttributeNormal).code, 0);
    EXPECT_EQ(attributes(R"(c:\boot.ini)"), 7u);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(host("boot.ini")).permissions() &
                  (perms::owner_write | perms::group_write | perms::others_write),
              perms::none)
        << "read-only is the mode";
    // The record sits beside the file, named "." + name + ".attributes", and lists the recorded
    // attributes by name on one line.
    EXPECT_EQ(test::readText(host(".boot.ini.attributes")), "hidden system\n");
    // The volume root reads as a directory.
    EXPECT_EQ(attributes(R"(c:\)"), kFileAttributeDirectory);
    EXPECT_TRUE(platform->fileAttributes(R"(c:\missing.ini)").error.notFound());

    // The file put in boot.ini's place brings its own attributes.
    EXPECT_EQ(platform->setFileAttributes(R"(c:\new.ini)", kFileAttributeHidden).code, 0);
    EXPECT_EQ(platform->replaceFile(R"(c:\new.ini)", R"(c:\boot.ini)").code, 0);
    EXPECT_EQ(attributes(R"(c:\boot.ini)"), kFileAttributeHidden);
    EXPECT_EQ(test::readText(host(".boot.ini.attributes")), "hidden\n");
    // new.ini's record was moved to boot.ini, not copied.
    EXPECT_FALSE(std::filesystem::exists(host(".new.ini.attributes")));

    // A folder cannot be removed as a file; the error is EISDIR.
    EXPECT_EQ(platform->removeFile(R"(c:\)").code, EISDIR);
    EXPECT_EQ(platform->removeFile(R"(c:\boot.ini)").code, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "drives/c")) << "the record went with the file";
    // A second removal finds nothing.
    EXPECT_TRUE(platform->removeFile(R"(c:\boot.ini)").notFound());
}

}  // namespace
}  // namespace sectorama
