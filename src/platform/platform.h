// SPDX-License-Identifier: GPL-3.0-or-later
// The facade through which the core reaches the system: handed to everything that needs it,
// never reached globally. Backends: linux (the real machine) and virtual (a machine folder).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_handle.h"
#include "platform/nvme_transport.h"
#include "platform/settings_store.h"
#include "platform/smart_transport.h"
#include "platform/types.h"

namespace sectorama {

// How an NTFS enlargement went: done, or what stopped it (the file system is then unchanged).
struct NtfsEnlargement {
    bool done = false;
    std::string problem;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Opens a device path or a file. Device paths are case-insensitive: "\\.\c:" (a volume from
    // its sector 0), "\\.\PhysicalDriveN" (a whole disk). "x:\..." names a file on the volume
    // lettered x:; anything else is a host file path.
    virtual OpenResult open(std::string_view path, const OpenRequest& request) = 0;

    // The system's wording for an error code; empty when the system has none.
    virtual std::string errorText(int code) const = 0;

    // The drive list, lettered from c:. A letter does not depend on whether the volume's file
    // system is recognised.
    virtual std::vector<DriveEntry> drives() = 0;

    // The device a volume or disk path ("\\.\c:", "\\.\PhysicalDrive1") names now; nullopt when
    // it names none. Opens nothing.
    virtual std::optional<DeviceIdentity> identify(std::string_view path) = 0;
    // Opens the device an identity names, wherever its letter or number has gone meanwhile;
    // refused, with OpenResult::problem saying why, when it is gone or no longer matches (another
    // medium, a partition moved or resized).
    virtual OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) = 0;
    // Who uses a device besides this program: mounts, kernel holders, other processes holding it
    // open; for a disk, also any of its partitions. One readable text each ("/dev/sdb1 is mounted
    // on /media/usb"); empty when nobody does.
    virtual std::vector<std::string> deviceUsers(const DeviceIdentity& device) = 0;
    // True when the file `path` (a host path or "x:\...") lies on a file system that the device,
    // or one of its partitions, holds.
    virtual bool holdsFile(const DeviceIdentity& device, std::string_view path) = 0;
    // Asks the system to re-read the partition table of a disk whose first sector was written
    // (BLKRRPART), so that its partitions follow the new table.
    virtual TableReread rereadPartitionTable(const DeviceIdentity& disk) = 0;

    // GetVolumeInformation's file-system name for "c:"; empty when it cannot be queried.
    virtual std::string volumeFsName(std::string_view drive) = 0;

    // GetDiskFreeSpace's total cluster count for "c:"; 0 when it cannot be queried.
    virtual uint64_t totalClusters(std::string_view drive) = 0;

    // The file-system name (upper case, as volumeFsName) of the volume that holds a file path,
    // whether or not the file exists yet; empty when unknown.
    virtual std::string pathFsName(std::string_view path) = 0;

    // Puts the file `from` in the place of the file `to` in one step, replacing it when it exists;
    // both are file paths as open() takes them, in the same folder. A `to` that exists as
    // anything but a file is refused (EEXIST). code 0 when done.
    virtual OsError replaceFile(std::string_view from, std::string_view to) = 0;

    // GetFileAttributes of a file path as open() takes it: the read-only, hidden and system bits
    // as the file system keeps them, kFileAttributeDirectory for a folder ("x:\" is the
    // volume's root). ENOENT when nothing is there, also for "x:\..." while x: is not mounted.
    virtual FileAttributesResult fileAttributes(std::string_view path) = 0;
    // SetFileAttributes: the read-only, hidden and system bits of a file as `attributes` says;
    // other bits are ignored. Where the file system keeps attribute bits (the FAT and NTFS
    // drivers that expose them; a virtual machine records them beside the file) all three go
    // there; elsewhere read-only is the file's mode, and asking for hidden or system fails with
    // ENOTSUP after read-only was set.
    virtual OsError setFileAttributes(std::string_view path, uint32_t attributes) = 0;
    // DeleteFile: removes a file (never a folder: EISDIR). code 0 when done.
    virtual OsError removeFile(std::string_view path) = 0;
    // Makes a file for what the user keeps (an image, a rescue map, a checksum, a boot-record
    // backup) at a file path as open() takes it: made new, never through a link or over anything
    // already there (EEXIST), readable by its owner alone, and handed to the user the program
    // works for when it runs as root for another user. Open for reading and writing, unshared.
    virtual OpenResult createUserFile(std::string_view path) {
        return open(path, {kGenericRead | kGenericWrite, kShareNone, kCreateNew,
                           kFileAttributeNormal | kFileFlagOpenReparsePoint});
    }

    // Grows the NTFS file system on the volume a choice resolved to, which a restore left smaller
    // than the volume, with its $Bitmap and other structures, so that it and the backup boot
    // sector after it take sizeBytes from the volume's start (the file system in whole clusters);
    // the boot sector's size field and backup are the caller's. Refused, like openIdentified,
    // when the volume is no longer that one. The volume must not be in use.
    virtual NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) = 0;

    // The store of the program's registry values.
    virtual SettingsStore& settings() = 0;

    // A S.M.A.R.T. channel to the disk `path` names: "\\.\PhysicalDriveN", or "\\.\SMARTVSD", the
    // older systems' driver that reaches every disk by the drive number in each command block.
    // Fails as open() does; a backend without S.M.A.R.T. finds nothing.
    virtual SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) {
        (void)path;
        (void)request;
        return {nullptr, {ENOENT}};
    }
    // An NVMe admin channel to the disk "\\.\PhysicalDriveN" names. ENODEV when that disk is no
    // NVMe device (its S.M.A.R.T. then goes through openSmart); a backend without NVMe finds none.
    virtual NvmeOpenResult openNvme(std::string_view path) {
        (void)path;
        return {nullptr, {ENODEV}};
    }
    // The folder that keeps one attribute log per drive; empty when this system keeps none.
    virtual std::string smartLogFolder() { return {}; }
    // The folder that keeps the rescue maps of disk runs (disk copy, surface test), made when
    // missing; empty when this system keeps none.
    virtual std::string rescueMapFolder() { return {}; }
    // The names of the regular files in a host folder (the map folder); empty when it cannot be
    // read. Links are not followed.
    virtual std::vector<std::string> filesIn(std::string_view folder);

    // GetSystemMetrics(SM_CLEANBOOT) != 0.
    virtual bool isSafeMode() = 0;
    virtual bool isNtPlatform() = 0;

    // ExitWindowsEx with its flags; false when the system refused.
    virtual bool exitWindows(uint32_t flags) = 0;

    // Starts a program with an argument vector (never through a shell); not waited for.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // The same, waited for: a tool whose failure the user must hear of. Found as startProgram
    // finds it; what it writes to its standard output is dropped.
    virtual ProgramOutcome runProgram(const std::string& program,
                                      const std::vector<std::string>& args) = 0;
    // Opens a document with the desktop's handler.
    virtual bool openDocument(const std::string& path) = 0;
    // The folder that holds the program file.
    virtual std::string programFolder() = 0;
    // Where a helper the program ships (filedisk, explorer, runchk) is: beside the program, or
    // where an install puts the helpers. Never looked up on the search path by its bare name.
    virtual std::string shippedProgram(const std::string& name) {
        const std::string folder = programFolder();
        return folder.empty() ? name : folder + "/" + name;
    }

    // Waiting and time go through the platform so that tests need not wait.
    virtual void sleep(uint32_t milliseconds) = 0;
    virtual uint64_t nowMilliseconds() = 0;
};

}  // namespace sectorama
