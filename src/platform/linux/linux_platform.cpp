// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/linux_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/common/device_path.h"
#include "platform/common/drive_entry.h"
#include "platform/common/error_text.h"
#include "platform/common/file_replace.h"
#include "platform/common/host_file.h"
#include "platform/common/ini_settings_store.h"
#include "platform/common/ntfs_enlarge.h"
#include "platform/linux/block_identity.h"
#include "platform/linux/device_open.h"
#include "platform/linux/device_users.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/host_attributes.h"
#include "platform/linux/host_path_fs.h"
#include "platform/linux/nvme_admin.h"
#include "platform/linux/partition_table_reread.h"
#include "platform/linux/sg_io_smart.h"
#include "platform/linux/system_control.h"
#include "platform/linux/volume_letters.h"
#include "platform/volume/restore_marker.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace fs = std::filesystem;

namespace {

// The result every failed lookup here returns: no handle and ENOENT, so an unknown disk number,
// letter or path reaches the caller as a missing file.
OpenResult notFound() {
    return {nullptr, OsError{ENOENT}};
}

// The programs the core starts that are the user's desktop, not tools that need root (filedisk
// does): the file manager the mount panel opens a letter with, and the terminal window of the
// disk check.
constexpr std::string_view kDesktopPrograms[] = {"explorer", "x-terminal-emulator"};
// The helpers installed with the program, outside the search path.
constexpr std::string_view kShippedPrograms[] = {"filedisk", "explorer", "runchk"};

// Compares only the text after the last '/', so "/usr/bin/x-terminal-emulator" and "explorer" both
// count as desktop programs while "filedisk" does not.
bool isDesktopProgram(std::string_view program) {
    const std::size_t slash = program.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? program : program.substr(slash + 1);
    for (const std::string_view desktop : kDesktopPrograms) {
        if (name == desktop) return true;
    }
    return false;
}

// A file that cannot be opened yields an empty string, not an error.
std::string readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder, made when missing; empty when there is none or it cannot be made.
std::string madeFolder(const std::string& folder) {
    std::error_code ec;
    // create_directories returns false both for a folder that already exists and on failure; only
    // a set error code marks failure, so an existing folder is returned as it is.
    if (folder.empty() || (!fs::create_directories(folder, ec) && ec)) return {};
    return folder;
}

// Every path first goes through parseDevicePath: disk numbers index the current physicalDisks
// list, letters the lettered volumes, and drive files resolve under their volume's mount folder.
// Each call looks these up again rather than keeping them between calls.
class LinuxPlatform final : public Platform {
  public:
    // When the options bring no runner, a spawning runner is made here.
    explicit LinuxPlatform(const LinuxPlatformOptions& options)
        : options_(options),
          settings_(options.settingsFile),
          runner_(options.runner ? options.runner : makeSpawnRunner()) {}

    // A disk number past the end of the list, such as disk 2 when two disks are present, gives
    // ENOENT, as does an Invalid path falling out of the switch.
    OpenResult open(std::string_view path, const OpenRequest& request) override {
        const ParsedPath parsed = parseDevicePath(path);
        switch (parsed.kind) {
            case ParsedPath::Kind::Disk: {
                const std::vector<BlockDevice> disks =
                    physicalDisks(options_.sysBlock, options_.dev);
                if (static_cast<std::size_t>(parsed.diskNumber) >= disks.size()) return notFound();
                return openBlockDevice(disks[static_cast<std::size_t>(parsed.diskNumber)], request);
            }
            case ParsedPath::Kind::Volume: {
                const std::optional<Volume> found = volume(parsed.letter);
                return found ? openBlockDevice(found->device, request) : notFound();
            }
            case ParsedPath::Kind::DriveFile: {
                const std::optional<fs::path> host = hostPathOf(parsed.letter, parsed.rest);
                return host ? openHostPath(*host, request, options_.sysBlock, options_.dev)
                            : notFound();
            }
            case ParsedPath::Kind::HostFile:
                return openHostPath(parsed.rest, request, options_.sysBlock, options_.dev);
            case ParsedPath::Kind::Invalid:
                break;
        }
        return notFound();
    }

    std::string errorText(int code) const override { return errnoText(code); }

    // Only this listing asks for probed volumes, so labels appear here while letter lookups skip
    // the probe.
    std::vector<DriveEntry> drives() override {
        std::vector<DriveEntry> entries;
        for (const Volume& v : volumes(true)) {
            // A marker is no file system: only a volume without one is read for it.
            const bool marked = v.fs.name.empty() && holdsMarker(v.device);
            entries.push_back(driveEntry({v.letter, ':'}, v.fs.label, marked));
        }
        return entries;
    }

    // Empty both for text that is not a bare drive and for a volume whose probe finds no file
    // system.
    std::string volumeFsName(std::string_view drive) override {
        const std::optional<Volume> found = volumeOfDrive(drive);
        return found ? fsOf(found->device).name : std::string();
    }

    // Only Disk and Volume paths identify a device; file paths and invalid text give nullopt. The
    // path text travels with the identity.
    std::optional<DeviceIdentity> identify(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::Disk) {
            const std::vector<BlockDevice> disks = physicalDisks(options_.sysBlock, options_.dev);
            if (static_cast<std::size_t>(parsed.diskNumber) >= disks.size()) return std::nullopt;
            return identityOf(disks[static_cast<std::size_t>(parsed.diskNumber)],
                              std::string(path));
        }
        if (parsed.kind != ParsedPath::Kind::Volume) return std::nullopt;
        const std::optional<Volume> found = volume(parsed.letter);
        if (!found) return std::nullopt;
        return identityOf(found->device, std::string(path));
    }

    // The identity is resolved against the current sysfs and dev folders, not by disk index, so a
    // device that has changed under the same number is not opened in its place.
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override {
        return openIdentifiedBlock(device, request, sysPaths());
    }

    std::vector<std::string> deviceUsers(const DeviceIdentity& device) override {
        return usersOf(identifiedDevices(device, sysPaths()), options_.proc);
    }

    // False for paths that are not host files, such as device paths or files of unmounted volumes,
    // without asking about the device at all.
    bool holdsFile(const DeviceIdentity& device, std::string_view path) override {
        const std::optional<fs::path> host = hostFilePath(path);
        return host && holdsFileOn(identifiedDevices(device, sysPaths()), *host, options_.proc);
    }

    // errorText is passed in so the reread's messages use the same errno wording as every other
    // error here.
    TableReread rereadPartitionTable(const DeviceIdentity& disk) override {
        return sectorama::rereadPartitionTable(disk, sysPaths(),
                                               [this](int code) { return errorText(code); });
    }

    // 0 for any failure: no such volume, a node that cannot be opened, or a boot sector that gives
    // no cluster count.
    uint64_t totalClusters(std::string_view drive) override {
        const std::optional<Volume> found = volumeOfDrive(drive);
        if (!found) return 0;
        UniqueFd fd(::open(found->device.node.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid()) return 0;
        return readTotalClusters(volumeReaderOver(fd.get())).value_or(0);
    }

    // A lettered volume is named by probing its device; a host path goes through hostPathFsName
    // with this platform's configured proc, sys and dev folders. Disk paths give an empty string.
    std::string pathFsName(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::DriveFile || parsed.kind == ParsedPath::Kind::Volume) {
            const std::optional<Volume> found = volume(parsed.letter);
            return found ? fsOf(found->device).name : std::string();
        }
        if (parsed.kind != ParsedPath::Kind::HostFile) return {};
        return hostPathFsName(parsed.rest, {options_.proc, options_.sysBlock, options_.dev});
    }

    // Both ends must be host files; a device path or a file of an unmounted volume on either side
    // gives ENOENT before anything is touched.
    OsError replaceFile(std::string_view from, std::string_view to) override {
        const std::optional<fs::path> source = hostFilePath(from);
        const std::optional<fs::path> target = hostFilePath(to);
        if (!source || !target) return {ENOENT};
        return replaceHostFile(source->string(), target->string());
    }

    FileAttributesResult fileAttributes(std::string_view path) override {
        const std::optional<fs::path> host = hostFilePath(path);
        return host ? hostFileAttributes(host->string()) : FileAttributesResult{{ENOENT}};
    }

    OsError setFileAttributes(std::string_view path, uint32_t attributes) override {
        const std::optional<fs::path> host = hostFilePath(path);
        return host ? setHostFileAttributes(host->string(), attributes) : OsError{ENOENT};
    }

    // lstat, so a symbolic link to a folder is unlinked as a link while a real folder gives
    // EISDIR; when lstat itself fails, unlink still runs and reports its own errno.
    OsError removeFile(std::string_view path) override {
        const std::optional<fs::path> host = hostFilePath(path);
        if (!host) return {ENOENT};
        struct stat st {};
        if (::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {EISDIR};
        return ::unlink(host->c_str()) == 0 ? OsError{} : OsError{errno};
    }

    // kCreateNew makes an existing file fail. When the process works for an invoking user, that
    // user's uid and gid are passed as the owner; otherwise no owner is given.
    OpenResult createUserFile(std::string_view path) override {
        const std::optional<fs::path> host = hostFilePath(path);
        if (!host) return notFound();
        std::optional<FileOwner> owner;
        if (options_.invokingUser)
            owner = FileOwner{options_.invokingUser->uid, options_.invokingUser->gid};
        return openHostFile(host->string(),
                            {kGenericRead | kGenericWrite, kShareNone, kCreateNew,
                             kFileAttributeNormal | kFileFlagOpenReparsePoint},
                            owner);
    }

    // The open only checks the identity and is closed at once; a failed check reports its own
    // problem text when it has one, else the errno text. The node handed to ntfsresize is the
    // first device found for the identity at that moment.
    NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) override {
        // Checked as every open of the run is, then handed to ntfsresize by its node.
        OpenResult check = openIdentifiedBlock(
            volume, {kGenericRead, kShareReadWrite, kOpenExisting, 0}, sysPaths());
        if (!check.ok())
            return {false, check.problem.empty() ? errorText(check.error.code) : check.problem};
        closeField(check.handle);
        const std::vector<BlockDevice> devices = identifiedDevices(volume, sysPaths());
        if (devices.empty()) return {false, volume.device + " is gone"};
        return growNtfsWithNtfsresize(devices.front().node.string(), sizeBytes);
    }

    SettingsStore& settings() override { return settings_; }

    // Only whole disks take S.M.A.R.T. commands; the older systems' driver does not exist here.
    SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind != ParsedPath::Kind::Disk) return {nullptr, {ENOENT}};
        // A request to create a new file can never be met on an existing disk, so it gives EEXIST.
        if (request.creation == kCreateNew) return {nullptr, {EEXIST}};
        const std::vector<BlockDevice> disks = physicalDisks(options_.sysBlock, options_.dev);
        if (static_cast<std::size_t>(parsed.diskNumber) >= disks.size()) return {nullptr, {ENOENT}};
        return openSgIoSmart(disks[static_cast<std::size_t>(parsed.diskNumber)], systemIoctl());
    }

    // The same index check as openSmart, with no request to weigh.
    NvmeOpenResult openNvme(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind != ParsedPath::Kind::Disk) return {nullptr, {ENOENT}};
        const std::vector<BlockDevice> disks = physicalDisks(options_.sysBlock, options_.dev);
        if (static_cast<std::size_t>(parsed.diskNumber) >= disks.size()) return {nullptr, {ENOENT}};
        return openNvmeAdmin(disks[static_cast<std::size_t>(parsed.diskNumber)], systemIoctl());
    }

    // Empty when the option is empty or the folder cannot be made, so callers must check before
    // writing there.
    std::string smartLogFolder() override { return madeFolder(options_.smartLogFolder); }
    std::string rescueMapFolder() override { return madeFolder(options_.rescueMapFolder); }

    // systemctl is asked only when the systemd runtime folder exists; any active safe-mode target
    // answers true. Otherwise the kernel command line decides, so a system without systemd still
    // gets an answer.
    bool isSafeMode() override {
        std::error_code ec;
        if (fs::exists(options_.systemdRuntime, ec)) {
            for (const char* target : kSafeModeTargets) {
                if (runner_->run({"systemctl", "is-active", "--quiet", target}) == 0) return true;
            }
        }
        return cmdlineAsksSafeMode(readWholeFile(fs::path(options_.proc) / "cmdline"));
    }

    bool isNtPlatform() override { return true; }

    // The session id, empty when unset, goes into the command; flags with no command give false,
    // and so does a non-zero exit status.
    bool exitWindows(uint32_t flags) override {
        const char* session = std::getenv("XDG_SESSION_ID");
        const auto command = exitWindowsCommand(flags, session != nullptr ? session : "");
        return command && runner_->run(*command) == 0;
    }

    // Desktop programs go through startOnDesktop to run as the invoking user; every other program,
    // filedisk included, starts as this process.
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        if (program.empty()) return false;
        const std::vector<std::string> argv = programArgv(program, args);
        return isDesktopProgram(program) ? startOnDesktop(argv) : runner_->start(argv);
    }

    // An empty program name gives a default outcome without starting anything.
    ProgramOutcome runProgram(const std::string& program,
                              const std::vector<std::string>& args) override {
        if (program.empty()) return {};
        return runner_->runForErrors(programArgv(program, args));
    }

    bool openDocument(const std::string& path) override {
        if (path.empty()) return false;
        // xdg-open would take a leading '-' as an option.
        return startOnDesktop({"xdg-open", path.front() == '-' ? "./" + path : path});
    }

    // Beside the program in a build tree, else in the installed helpers' folder, which lies at a
    // fixed place relative to the program's own.
    std::string shippedProgram(const std::string& name) override {
        const std::string folder = programFolder();
        // With no program folder (the exe link could not be read) the bare name is returned, to be
        // found on the search path.
        if (folder.empty()) return name;
        const fs::path beside = fs::path(folder) / name;
        struct stat st {};
        // Only a regular, executable file beside the program counts; a folder or a file without
        // execute permission falls through to the helpers' folder.
        if (::stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(beside.c_str(), X_OK) == 0)
            return beside.string();
        // lexically_normal folds the '..' steps of the relative helpers path in text alone,
        // without checking that the result exists.
        return (fs::path(folder) / SECTORAMA_HELPERS_FROM_BINDIR / name)
            .lexically_normal()
            .string();
    }

    std::string programFolder() override {
        std::error_code ec;
        // The link is read under the configured proc folder; a failed read gives an empty string.
        const fs::path exe = fs::read_symlink(fs::path(options_.proc) / "self" / "exe", ec);
        return ec ? std::string() : exe.parent_path().string();
    }

    void sleep(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // steady_clock never goes back when the wall clock is changed, but its zero point is
    // unspecified, so the value is only good for measuring intervals.
    uint64_t nowMilliseconds() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

  private:
    // The node is opened read-only for this one check; a device that cannot be opened counts as
    // holding no marker.
    static bool holdsMarker(const BlockDevice& device) {
        UniqueFd fd(::open(device.node.c_str(), O_RDONLY | O_CLOEXEC));
        return fd.valid() && holdsInterruptedRestore(volumeReaderOver(fd.get()));
    }

    // A failed probe gives a default FsIdentity, whose empty name callers treat as unknown.
    static FsIdentity fsOf(const BlockDevice& device) {
        return probeFileSystem(device.node.string()).value_or(FsIdentity{});
    }

    // Letters do not depend on the probe: only the drive list, which shows labels, pays for it.
    std::vector<Volume> volumes(bool probed = false) const {
        // The probe stays empty unless asked for.
        FsProbe probe;
        if (probed)
            probe = [](const BlockDevice& device) { return probeFileSystem(device.node.string()); };
        return letteredVolumes(options_.sysBlock, options_.dev, probe);
    }

    SysPaths sysPaths() const { return {options_.sysBlock, options_.dev}; }

    // argv[0] is the resolved program; the arguments follow unchanged.
    std::vector<std::string> programArgv(const std::string& program,
                                         const std::vector<std::string>& args) {
        std::vector<std::string> argv{besideProgram(program)};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    // A program of the user's desktop runs as the user this root process works for: a browser,
    // file manager or terminal window running as root would hand root to whatever it loads.
    bool startOnDesktop(const std::vector<std::string>& argv) {
        // Without an invoking user (no launcher variables, or not running as root) the program
        // starts as this process.
        return options_.invokingUser ? runner_->startAs(argv, *options_.invokingUser)
                                     : runner_->start(argv);
    }

    // The tools the program ships are found as shippedProgram() says; other programs (the
    // terminal, xdg-open) on the search path.
    std::string besideProgram(const std::string& name) {
        // A name containing a slash is used as given; only exact names of the shipped helpers
        // resolve through shippedProgram, so "explorer" resolves but "./explorer" does not.
        if (name.find('/') != std::string::npos) return name;
        for (const std::string_view shipped : kShippedPrograms) {
            if (name == shipped) return shippedProgram(name);
        }
        return name;
    }

    // Lists volumes without probing and returns the first with that letter; moving out of the
    // element is harmless because the temporary list is discarded.
    std::optional<Volume> volume(char letter) const {
        for (Volume& v : volumes()) {
            if (v.letter == letter) return std::move(v);
        }
        return std::nullopt;
    }

    // "c:" (any case) names a volume; other text names none.
    std::optional<Volume> volumeOfDrive(std::string_view drive) const {
        const ParsedPath parsed = parseDevicePath(drive);
        // Anything after the colon, as in "c:\x", means the text names no volume.
        if (parsed.kind != ParsedPath::Kind::DriveFile || !parsed.rest.empty()) return std::nullopt;
        return volume(parsed.letter);
    }

    // A file path as open() takes it ("x:\..." or a host path) on the host; nullopt for device
    // paths and files of volumes that are not mounted.
    std::optional<fs::path> hostFilePath(std::string_view path) const {
        // Disk and volume device paths give nullopt here.
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::HostFile) return fs::path(parsed.rest);
        if (parsed.kind == ParsedPath::Kind::DriveFile)
            return hostPathOf(parsed.letter, parsed.rest);
        return std::nullopt;
    }

    // "x:\dir\file" -> the mount point of x: + "dir/file" (the parser keeps ".." inside the root).
    std::optional<fs::path> hostPathOf(char letter, const std::string& rest) const {
        // nullopt when the letter is unknown or its volume has no mount folder; otherwise rest is
        // appended below that folder.
        const std::optional<Volume> found = volume(letter);
        if (!found) return std::nullopt;
        const std::optional<fs::path> mountPoint = mountFolderOf(found->device, options_.proc);
        if (!mountPoint) return std::nullopt;
        return *mountPoint / rest;
    }

    // A copy of the options, so the caller's struct may go away after construction.
    LinuxPlatformOptions options_;
    IniSettingsStore settings_;
    std::shared_ptr<CommandRunner> runner_;
};

}  // namespace

// The class lives in an anonymous namespace, so this factory is the only way to make one.
std::unique_ptr<Platform> makeLinuxPlatform(const LinuxPlatformOptions& options) {
    return std::make_unique<LinuxPlatform>(options);
}

}  // namespace sectorama
