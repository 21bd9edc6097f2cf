// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/virtual_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "platform/common/ascii_case.h"
#include "platform/common/device_identity.h"
#include "platform/common/device_path.h"
#include "platform/common/drive_entry.h"
#include "platform/common/error_text.h"
#include "platform/common/file_replace.h"
#include "platform/common/host_file.h"
#include "platform/common/ini_settings_store.h"
#include "platform/common/shell_quote.h"
#include "platform/common/unique_fd.h"
#include "platform/linux/host_path_fs.h"
#include "platform/virtual/attribute_record.h"
#include "platform/virtual/faulty_file.h"
#include "platform/virtual/image_ntfs_enlarge.h"
#include "platform/virtual/live_smart.h"
#include "platform/virtual/machine_config.h"
#include "platform/virtual/machine_layout.h"
#include "platform/virtual/recorded_smart.h"
#include "platform/virtual/remap_state.h"
#include "platform/virtual/virtual_nvme.h"
#include "platform/virtual/virtual_sat_bridge.h"
#include "platform/volume/restore_marker.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

// Sector size used to turn device byte positions into sector numbers for identities.
constexpr uint64_t kSectorBytes = 512;

// Where a disk's S.M.A.R.T. replies come from, for its own channel and for the older systems'
// driver alike: its next recording; a remapping disk always answers (as a small healthy drive
// when it has no recording), with its counts as they stand at the query. Shared with the
// channels opened on it.
class SmartSource {
  public:
    // Remembers every disk whose faults carry a remap, along with its configured model. The model
    // is needed for the built-in replies when such a disk has no recording.
    SmartSource(std::shared_ptr<SmartRecordings> recordings, const MachineConfig& config,
                const MachineLayout& layout)
        : recordings_(std::move(recordings)) {
        for (const auto& [number, disk] : layout.disks) {
            if (disk.faults->remap)
                remapping_[number] = {disk.faults->remap, config.disks.at(number).model};
        }
    }

    // Disks that do not remap get whatever the recordings give, which may be nullopt. A remapping
    // disk falls back to built-in replies for its model, then has its current reallocated and
    // pending counts put into them.
    std::optional<RecordedReplies> repliesOf(int diskNumber) const {
        std::optional<RecordedReplies> replies = recordings_->next(diskNumber);
        const auto it = remapping_.find(diskNumber);
        if (it == remapping_.end()) return replies;
        if (!replies) replies = builtInReplies(it->second.model);
        return withLiveCounts(std::move(*replies), it->second.remap->reallocated(),
                              it->second.remap->pending());
    }
    // Whether any disk answers at all.
    bool answersAny() const { return !recordings_->empty() || !remapping_.empty(); }

  private:
    struct Remapping {
        std::shared_ptr<LiveRemap> remap;
        std::string model;
    };
    std::shared_ptr<SmartRecordings> recordings_;
    std::map<int, Remapping> remapping_;
};

class VirtualPlatform final : public Platform {
  public:
    // smart_ is built from config_ and layout_ after they have been moved in. This works only
    // because those members are declared before smart_, and reordering them would hand it
    // moved-from objects.
    VirtualPlatform(MachineConfig config, MachineLayout layout,
                    std::shared_ptr<SmartRecordings> recordings,
                    std::map<int, NvmeDiskReplies> nvme)
        : config_(std::move(config)),
          layout_(std::move(layout)),
          settings_(config_.dir / "registry.ini"),
          smart_(std::make_shared<SmartSource>(std::move(recordings), config_, layout_)),
          nvme_(std::move(nvme)) {}

    // A disk or volume must be in the configuration, otherwise the result is ENOENT. Drive files
    // and host files are mapped to host paths and opened with any file faults. Unparsable paths
    // also give ENOENT.
    OpenResult open(std::string_view path, const OpenRequest& request) override {
        const ParsedPath parsed = parseDevicePath(path);
        switch (parsed.kind) {
            case ParsedPath::Kind::Disk: {
                const auto it = config_.disks.find(parsed.diskNumber);
                if (it == config_.disks.end()) return {nullptr, {ENOENT}};
                // Assumes the layout has an entry for every configured disk; .at() throws if one
                // is missing.
                return openDevice(layout_.disks.at(parsed.diskNumber), request, false);
            }
            case ParsedPath::Kind::Volume: {
                const auto it = config_.volumes.find(parsed.letter);
                if (it == config_.volumes.end()) return {nullptr, {ENOENT}};
                return openDevice(layout_.volumes.at(parsed.letter), request, true);
            }
            case ParsedPath::Kind::DriveFile:
            case ParsedPath::Kind::HostFile: {
                const std::optional<std::filesystem::path> host = hostPathOf(parsed);
                return host ? openFile(*host, request) : OpenResult{nullptr, {ENOENT}};
            }
            case ParsedPath::Kind::Invalid:
                break;
        }
        return {nullptr, {ENOENT}};
    }

    std::string errorText(int code) const override { return errnoText(code); }

    // Lists one entry per configured volume, in letter order. A volume that cannot be opened reads
    // as not holding an interrupted restore, because withVolumeReader then returns false.
    std::vector<DriveEntry> drives() override {
        std::vector<DriveEntry> out;
        for (const auto& [letter, volume] : config_.volumes) {
            const bool marked = withVolumeReader(
                volume, [](const VolumeReader& read) { return holdsInterruptedRestore(read); });
            out.push_back(driveEntry(std::string(1, letter) + ":", volume.label, marked));
        }
        return out;
    }

    // Only Missing devices have no identity. A device whose opening is Denied is still identified.
    // A model is set only for whole disks.
    std::optional<DeviceIdentity> identify(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        const DeviceLayout* device = nullptr;
        if (parsed.kind == ParsedPath::Kind::Disk && config_.disks.count(parsed.diskNumber) != 0)
            device = &layout_.disks.at(parsed.diskNumber);
        if (parsed.kind == ParsedPath::Kind::Volume && config_.volumes.count(parsed.letter) != 0)
            device = &layout_.volumes.at(parsed.letter);
        if (device == nullptr || device->open == OpenPolicy::Missing) return std::nullopt;
        DeviceIdentity identity = identityOf(*device, parsed.kind == ParsedPath::Kind::Disk);
        identity.path = std::string(path);
        if (parsed.kind == ParsedPath::Kind::Disk)
            identity.model = config_.disks.at(parsed.diskNumber).model;
        return identity;
    }

    // Opens only the device that the identity itself names. If the layout has changed under it,
    // the open is refused with ENODEV and a text comparing the old identity with what the path
    // names now.
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override {
        for (const DeviceUse& use : devicesOf(device)) {
            if (use.self) return openDevice(*use.layout, request, !device.wholeDisk);
        }
        std::optional<DeviceIdentity> now = identify(device.path);
        if (now) now->path = device.path;
        return refusedOpen(ENODEV, identityMismatch(device, now));
    }

    // For a whole-disk identity this covers the disk and every volume on it, so a single mounted
    // volume makes the whole disk busy.
    std::vector<std::string> deviceUsers(const DeviceIdentity& device) override {
        std::vector<std::string> users;
        for (const DeviceUse& use : devicesOf(device)) {
            if (!use.layout->mounted.empty())
                users.push_back(use.name + " is mounted on " + use.layout->mounted);
        }
        return users;
    }

    bool holdsFile(const DeviceIdentity& device, std::string_view path) override {
        const std::optional<std::filesystem::path> host = hostPathOf(parseDevicePath(path));
        if (!host) return false;
        std::error_code ec;
        // Both paths are made canonical before comparing, so ".." parts and links cannot place a
        // file outside a root that actually holds it.
        const auto file =
            std::filesystem::weakly_canonical(std::filesystem::absolute(*host, ec), ec);
        for (const DeviceUse& use : devicesOf(device)) {
            if (use.root == nullptr) continue;
            const auto relative =
                file.lexically_relative(std::filesystem::weakly_canonical(*use.root, ec));
            // lexically_relative gives an empty path for unrelated paths and one starting with
            // ".." for paths outside the root. Anything else lies under the root.
            if (!relative.empty() && *relative.begin() != "..") return true;
        }
        return false;
    }

    // As the kernel does: refused while a partition is in use, else the volumes that are
    // partitions follow the table now on the disk.
    TableReread rereadPartitionTable(const DeviceIdentity& disk) override {
        // Refused unless the identity is a whole disk that still matches one of the machine's
        // disks.
        if (!disk.wholeDisk || devicesOf(disk).empty())
            return {TableReread::Outcome::Failed,
                    disk.path + " is no longer the disk that was written"};
        if (!deviceUsers(disk).empty()) return {TableReread::Outcome::Busy};
        // Lays out the whole machine again from config_, and replaces every device's layout, not
        // only this disk's. If the layout fails, the old layout is kept.
        MachineLayoutResult fresh = layOutMachine(config_);
        if (!fresh.layout) return {TableReread::Outcome::Failed, fresh.error};
        layout_ = std::move(*fresh.layout);
        return {};
    }

    std::string volumeFsName(std::string_view drive) override {
        const VolumeConfig* volume = volumeOf(drive);
        if (volume == nullptr) return {};
        // A file system named in the configuration wins over detection. If the volume is unknown
        // or cannot be read, the result is empty.
        if (!volume->fs.empty()) return volume->fs;
        return withVolumeReader(*volume,
                                [](const VolumeReader& read) { return detectFsName(read); });
    }

    uint64_t totalClusters(std::string_view drive) override {
        const VolumeConfig* volume = volumeOf(drive);
        if (volume == nullptr) return 0;
        // Zero when the volume is unknown, cannot be opened, or its cluster count cannot be read.
        return withVolumeReader(
            *volume, [](const VolumeReader& read) { return readTotalClusters(read).value_or(0); });
    }

    // A drive file takes its volume's name. A host file inside any volume's root takes that
    // volume's name, and other host paths ask the host. Volume names are uppercased.
    std::string pathFsName(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::DriveFile)
            return asciiUpper(volumeFsName(std::string(1, parsed.letter) + ":"));
        if (parsed.kind != ParsedPath::Kind::HostFile) return {};
        std::error_code ec;
        const auto target =
            std::filesystem::weakly_canonical(std::filesystem::absolute(parsed.rest, ec), ec);
        for (const auto& [letter, volume] : config_.volumes) {
            if (!volume.root) continue;
            const auto root = std::filesystem::weakly_canonical(*volume.root, ec);
            const auto rel = target.lexically_relative(root);
            if (!rel.empty() && *rel.begin() != "..")
                return asciiUpper(volumeFsName(std::string(1, letter) + ":"));
        }
        return hostPathFsName(parsed.rest);
    }

    OsError replaceFile(std::string_view from, std::string_view to) override {
        const std::optional<std::filesystem::path> source = hostPathOf(parseDevicePath(from));
        const std::optional<std::filesystem::path> target = hostPathOf(parseDevicePath(to));
        if (!source || !target) return {ENOENT};
        const OsError replaced = replaceHostFile(source->string(), target->string());
        // Recorded attributes follow the file only if the replacement succeeded.
        if (replaced.code == 0) moveAttributes(*source, *target);
        return replaced;
    }

    FileAttributesResult fileAttributes(std::string_view path) override {
        const std::optional<std::filesystem::path> host = hostPathOf(parseDevicePath(path));
        return host ? recordedAttributes(*host) : FileAttributesResult{{ENOENT}};
    }

    OsError setFileAttributes(std::string_view path, uint32_t attributes) override {
        const std::optional<std::filesystem::path> host = hostPathOf(parseDevicePath(path));
        return host ? recordAttributes(*host, attributes) : OsError{ENOENT};
    }

    OsError removeFile(std::string_view path) override {
        const std::optional<std::filesystem::path> host = hostPathOf(parseDevicePath(path));
        if (!host) return {ENOENT};
        std::error_code ec;
        // symlink_status is used so that a link to a directory is unlinked itself rather than
        // refused. A real directory gives EISDIR before unlink runs.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(*host, ec)))
            return {EISDIR};
        if (::unlink(host->c_str()) != 0) return {errno};
        // Recorded attributes are dropped only after the file is actually gone.
        forgetAttributes(*host);
        return {};
    }

    NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) override {
        for (const DeviceUse& use : devicesOf(volume)) {
            // Only a volume identity's own layout can be enlarged. For a whole disk, or for a
            // volume found only as part of a disk, the loop falls through to the mismatch below.
            if (!use.self || volume.wholeDisk) continue;
            if (use.layout->open != OpenPolicy::Ok)
                return {false, "the volume " + use.name + " cannot be opened"};
            return enlargeNtfsInImage(use.layout->image, use.layout->firstByte,
                                      use.layout->byteLength, config_.dir, sizeBytes);
        }
        std::optional<DeviceIdentity> now = identify(volume.path);
        if (now) now->path = volume.path;
        return {false, identityMismatch(volume, now)};
    }

    SettingsStore& settings() override { return settings_; }

    // The order of checks is Missing then ENOENT, then Denied then EACCES. The disk's replies are
    // taken once, when the channel is opened. A configured USB bridge wraps the channel.
    SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) override {
        (void)request;
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::Disk) {
            const auto it = layout_.disks.find(parsed.diskNumber);
            if (it == layout_.disks.end() || it->second.open == OpenPolicy::Missing)
                return {nullptr, {ENOENT}};
            if (it->second.open == OpenPolicy::Denied) return {nullptr, {EACCES}};
            std::unique_ptr<SmartTransport> disk =
                openRepliesDisk(smart_->repliesOf(parsed.diskNumber));
            const std::optional<UsbBridge>& bridge = config_.disks.at(parsed.diskNumber).usbBridge;
            if (bridge) return {openBridgedDisk(*bridge, std::move(disk)), {}};
            return {std::move(disk), {}};
        }
        // The older systems' driver exists only where the machine is not of the NT family.
        if (!config_.nt && asciiUpper(std::string(path)) == R"(\\.\SMARTVSD)") {
            return {openRecordedLegacyDriver(
                        [smart = smart_](int disk) { return smart->repliesOf(disk); },
                        smart_->answersAny()),
                    {}};
        }
        return {nullptr, {ENOENT}};
    }

    // The order of checks matters: a missing disk gives ENOENT, a disk without NVMe replies gives
    // ENODEV, and only then does Denied give EACCES. Each open gets its own copy of the replies.
    NvmeOpenResult openNvme(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind != ParsedPath::Kind::Disk) return {nullptr, {ENOENT}};
        const auto it = layout_.disks.find(parsed.diskNumber);
        if (it == layout_.disks.end() || it->second.open == OpenPolicy::Missing)
            return {nullptr, {ENOENT}};
        const auto nvme = nvme_.find(parsed.diskNumber);
        if (nvme == nvme_.end()) return {nullptr, {ENODEV}};
        if (it->second.open == OpenPolicy::Denied) return {nullptr, {EACCES}};
        return {openVirtualNvme(nvme->second), {}};
    }

    std::string smartLogFolder() override {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(config_.dir / "smart", ec);
        // create_directories returns false without an error when the folder already exists, which
        // counts as success. Any real error gives an empty result.
        if (ec || (!std::filesystem::create_directories(folder, ec) && ec)) return {};
        return folder.string();
    }

    std::string rescueMapFolder() override {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(config_.dir / "maps", ec);
        if (ec || (!std::filesystem::create_directories(folder, ec) && ec)) return {};
        return folder.string();
    }

    bool isSafeMode() override { return config_.safeMode; }
    bool isNtPlatform() override { return config_.nt; }

    bool exitWindows(uint32_t flags) override {
        // The log names the option the flags came from: 4 log-off, 5 shutdown, 7 restart, 12
        // power-off.
        const int option = flags == 4 ? 0 : flags == 5 ? 1 : flags == 7 ? 2 : flags == 12 ? 8 : -1;
        return appendEvent("exit-windows " + (option >= 0 ? std::to_string(option)
                                                          : "flags=" + std::to_string(flags)));
    }

    // Nothing is started. Success means only that the event line was written.
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        return appendEvent(programEvent("start", program, args));
    }

    // The machine runs nothing: a program run is logged and succeeds.
    ProgramOutcome runProgram(const std::string& program,
                              const std::vector<std::string>& args) override {
        if (!appendEvent(programEvent("run", program, args)))
            return {-1,
                    program + " could not be started: the machine's event log cannot be written"};
        return {0, {}};
    }

    bool openDocument(const std::string& path) override {
        return appendEvent("open " + shellQuote(path));
    }

    std::string programFolder() override {
        std::error_code ec;
        // If the link cannot be read, the path is empty and so is its parent, which gives an empty
        // folder.
        return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    }

    // Never blocks. The time is added to an offset so that nowMilliseconds jumps ahead at once, as
    // if the machine had slept.
    void sleep(uint32_t milliseconds) override { sleptMs_ += milliseconds; }
    uint64_t nowMilliseconds() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
               sleptMs_;
    }

  private:
    static std::string programEvent(const char* verb, const std::string& program,
                                    const std::vector<std::string>& args) {
        // The parentheses make the right side a std::string first, because adding two plain
        // character pointers does not compile.
        std::string line = verb + (" " + shellQuote(program));
        for (const auto& a : args) line += " " + shellQuote(a);
        return line;
    }

    // A device of the machine that an identity covers: the device itself, or a volume on the
    // identity's disk.
    struct DeviceUse {
        const DeviceLayout* layout;
        // Used in the messages about mounted devices.
        std::string name;                   // "d:", "\\.\PhysicalDrive0"
        const std::filesystem::path* root;  // a volume's folder; null when none
        // True for the device the identity names; false for a volume that is listed only because
        // it is on the named disk.
        bool self;
    };

    // Sector position and count are byte values divided down to whole sectors. Only volumes record
    // their byte offset within the image.
    static DeviceIdentity identityOf(const DeviceLayout& device, bool wholeDisk) {
        DeviceIdentity identity;
        identity.device = device.image.string();
        identity.wholeDisk = wholeDisk;
        identity.firstSector = device.firstByte / kSectorBytes;
        identity.sectorCount = device.capacityBytes / kSectorBytes;
        if (!wholeDisk) identity.offsetInDevice = device.firstByte;
        return identity;
    }

    // A whole-disk identity yields the matching disk, marked as self, followed by each of its
    // volumes. A volume identity yields only the matching volume. The list is empty when nothing
    // matches.
    std::vector<DeviceUse> devicesOf(const DeviceIdentity& identity) const {
        std::vector<DeviceUse> uses;
        for (const auto& [n, disk] : layout_.disks) {
            if (!identity.wholeDisk || !identityOf(disk, true).sameDevice(identity)) continue;
            uses.push_back({&disk, R"(\\.\PhysicalDrive)" + std::to_string(n), nullptr, true});
            for (const auto& [letter, volume] : config_.volumes) {
                if (volume.disk == n)
                    uses.push_back({&layout_.volumes.at(letter), std::string(1, letter) + ":",
                                    volume.root ? &*volume.root : nullptr, false});
            }
        }
        for (const auto& [letter, volume] : config_.volumes) {
            const DeviceLayout& layout = layout_.volumes.at(letter);
            if (!identity.wholeDisk && identityOf(layout, false).sameDevice(identity))
                uses.push_back({&layout, std::string(1, letter) + ":",
                                volume.root ? &*volume.root : nullptr, true});
        }
        return uses;
    }

    // A file path ("x:\..." under x:'s root, or a host path) on the host.
    std::optional<std::filesystem::path> hostPathOf(const ParsedPath& parsed) const {
        if (parsed.kind == ParsedPath::Kind::HostFile) return std::filesystem::path(parsed.rest);
        if (parsed.kind != ParsedPath::Kind::DriveFile) return std::nullopt;
        const auto it = config_.volumes.find(parsed.letter);
        if (it == config_.volumes.end() || !it->second.root) return std::nullopt;
        return *it->second.root / parsed.rest;
    }

    // A host file, with the faults machine.ini gives it.
    OpenResult openFile(const std::filesystem::path& path, const OpenRequest& request) const {
        OpenResult opened = openHostFile(path.string(), request);
        if (!opened.ok() || layout_.fileFaults.empty()) return opened;
        std::error_code ec;
        // Faults are looked up by canonical path, so the keys in fileFaults must be canonical for
        // a match.
        const auto it = layout_.fileFaults.find(std::filesystem::weakly_canonical(path, ec));
        if (it != layout_.fileFaults.end())
            opened.handle = withFileFaults(std::move(opened.handle), it->second);
        return opened;
    }

    const VolumeConfig* volumeOf(std::string_view drive) const {
        // Only the first two characters are checked. The letter is lowercased, so "D:" and "d:\x"
        // both find volume 'd'.
        if (drive.size() < 2 || drive[1] != ':') return nullptr;
        const auto it = config_.volumes.find(asciiLower(drive[0]));
        return it == config_.volumes.end() ? nullptr : &it->second;
    }

    OpenResult openDevice(const DeviceLayout& device, const OpenRequest& request, bool isVolume) {
        if (device.open == OpenPolicy::Missing) return {nullptr, {ENOENT}};
        if (device.open == OpenPolicy::Denied) return {nullptr, {EACCES}};
        // Creating a new file is refused with EEXIST, because the device always exists.
        if (request.creation == kCreateNew) return {nullptr, {EEXIST}};
        const bool readable = (request.desiredAccess & kGenericRead) != 0;
        const bool writable = (request.desiredAccess & kGenericWrite) != 0;
        // The image is opened read-write only when writing is requested, so a read-only request
        // succeeds even on an image that cannot be written.
        UniqueFd fd(::open(device.image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
        if (!fd.valid()) return {nullptr, {errno}};
        VirtualDeviceShape shape{device.firstByte, device.byteLength, device.capacityBytes,
                                 device.lockOk,    isVolume,          device.geometry,
                                 device.faults};
        return {makeVirtualDevice(std::move(fd), readable, writable, std::move(shape)), {}};
    }

    // Opens the volume read-only and hands `use` a reader that seeks and then reads. The handle
    // lives only for the duration of the call, so `use` must not keep the reader.
    template <typename F>
    auto withVolumeReader(const VolumeConfig& volume, F&& use) -> decltype(use(VolumeReader{})) {
        OpenResult opened = openDevice(layout_.volumes.at(volume.letter), {kGenericRead}, true);
        // If the open fails, the result is a value-initialised default, which is false, 0 or an
        // empty string depending on what `use` returns.
        if (!opened.ok()) return decltype(use(VolumeReader{})){};
        DeviceHandle& handle = *opened.handle;
        return use([&handle](uint64_t offset, std::span<uint8_t> buf) {
            handle.seek(offset);
            return handle.read(buf);
        });
    }

    // The log is opened once per event. O_APPEND adds each line at the end, and O_NOFOLLOW refuses
    // a link in place of the log. A partial write counts as failure.
    bool appendEvent(const std::string& line) {
        const std::string file = (config_.dir / "events.log").string();
        const UniqueFd fd(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
        const std::string text = line + "\n";
        return fd.valid() &&
               ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    MachineConfig config_;
    MachineLayout layout_;
    IniSettingsStore settings_;
    std::shared_ptr<const SmartSource> smart_;
    std::map<int, NvmeDiskReplies> nvme_;
    // Total time passed to sleep, added to the steady clock.
    uint64_t sleptMs_ = 0;
};

// A recording holds four sectors at most; anything much larger is no recording.
constexpr std::size_t kSmartRecordingLimit = 64 * 1024;

// Reads at most limit + 1 bytes, so a caller can tell that a file is too large without reading all
// of it. The vector is cut down to the bytes actually read.
std::optional<std::vector<uint8_t>> readSmallFile(const std::filesystem::path& file,
                                                  std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(limit + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Every disk's recordings, read and checked whole at load, as machine.ini is.
std::optional<std::shared_ptr<SmartRecordings>> loadRecordings(const MachineConfig& config,
                                                               std::string& error) {
    // Goes through disks in number order and their files in listed order. The first file that
    // fails stops the whole load, and the message names the disk's line in machine.ini.
    std::map<int, std::vector<RecordedReplies>> byDisk;
    for (const auto& [number, disk] : config.disks) {
        for (const std::filesystem::path& file : disk.smart) {
            const std::optional<std::vector<uint8_t>> bytes =
                readSmallFile(file, kSmartRecordingLimit);
            RecordedRepliesResult parsed;
            if (!bytes) {
                parsed.error = "cannot be read";
            } else if (bytes->size() > kSmartRecordingLimit) {
                parsed.error = "is too large for a recording";
            } else {
                parsed = parseRecordedReplies(*bytes);
            }
            if (!parsed.replies) {
                error = config.iniFile.string() + ":" + std::to_string(disk.line) +
                        ": smart file '" + file.string() + "': " + parsed.error;
                return std::nullopt;
            }
            byDisk[number].push_back(std::move(*parsed.replies));
        }
    }
    return std::make_shared<SmartRecordings>(std::move(byDisk));
}

// The NVMe disks' pages, read and checked whole at load.
std::optional<std::map<int, NvmeDiskReplies>> loadNvmeDisks(const MachineConfig& config,
                                                            std::string& error) {
    std::map<int, NvmeDiskReplies> out;
    for (const auto& [number, disk] : config.disks) {
        // Only disks that have an nvme entry need a page. The first one that fails stops the load.
        if (!disk.nvme) continue;
        std::string problem;
        std::optional<NvmeDiskReplies> replies = loadNvmeDisk(disk, problem);
        if (!replies) {
            error = config.iniFile.string() + ":" + std::to_string(disk.line) + ": " + problem;
            return std::nullopt;
        }
        out.emplace(number, std::move(*replies));
    }
    return out;
}

// The remapping disks, each remap once (disks on one image file share it), with what earlier runs
// left them.
bool keepRemaps(const MachineConfig& config, const MachineLayout& layout, std::string& error) {
    std::map<int, std::shared_ptr<LiveRemap>> remaps;
    std::set<const LiveRemap*> seen;
    // The map is visited in ascending order, so a remap shared by several disks is kept under the
    // lowest disk number only. Its state is stored in that one section.
    for (const auto& [number, disk] : layout.disks) {
        if (disk.faults->remap && seen.insert(disk.faults->remap.get()).second)
            remaps[number] = disk.faults->remap;
    }
    return keepRemapState(config.dir / kRemapStateFile, remaps, error);
}

}  // namespace

// The order is configuration, layout, recordings, NVMe pages, then remap state. Any failure
// returns no platform, along with the error. Remap state is read last, so its callbacks are
// installed only once everything else has passed its checks.
VirtualLoad loadVirtualMachine(const std::string& machineDir) {
    MachineConfigResult config = readMachineConfig(machineDir);
    if (!config.config) return {nullptr, config.error};
    MachineLayoutResult layout = layOutMachine(*config.config);
    if (!layout.layout) return {nullptr, layout.error};
    std::string error;
    std::optional<std::shared_ptr<SmartRecordings>> smart = loadRecordings(*config.config, error);
    if (!smart) return {nullptr, error};
    std::optional<std::map<int, NvmeDiskReplies>> nvme = loadNvmeDisks(*config.config, error);
    if (!nvme) return {nullptr, error};
    if (!keepRemaps(*config.config, *layout.layout, error)) return {nullptr, error};
    return {std::make_unique<VirtualPlatform>(std::move(*config.config), std::move(*layout.layout),
                                              std::move(*smart), std::move(*nvme)),
            {}};
}

}  // namespace sectorama
