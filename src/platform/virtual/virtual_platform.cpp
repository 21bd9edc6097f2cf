#include "platform/virtual/virtual_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/common/device_path.h"
#include "platform/common/file_replace.h"
#include "platform/common/host_file.h"
#include "platform/common/ini_settings_store.h"
#include "platform/common/shell_quote.h"
#include "platform/linux/host_path_fs.h"
#include "platform/virtual/machine_config.h"
#include "platform/virtual/image_ntfs_enlarge.h"
#include "platform/virtual/machine_layout.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class VirtualPlatform final : public Platform {
public:
    VirtualPlatform(MachineConfig config, MachineLayout layout)
        : config_(std::move(config)), layout_(std::move(layout)), settings_(config_.dir / "registry.ini") {}

    OpenResult open(std::string_view path, const OpenRequest& request) override {
        const ParsedPath parsed = parseDevicePath(path);
        switch (parsed.kind) {
            case ParsedPath::Kind::Disk: {
                const auto it = config_.disks.find(parsed.diskNumber);
                if (it == config_.disks.end()) return {nullptr, {ENOENT}};
                return openDevice(layout_.disks.at(parsed.diskNumber), request, false);
            }
            case ParsedPath::Kind::Volume: {
                const auto it = config_.volumes.find(parsed.letter);
                if (it == config_.volumes.end()) return {nullptr, {ENOENT}};
                return openDevice(layout_.volumes.at(parsed.letter), request, true);
            }
            case ParsedPath::Kind::DriveFile: {
                const auto it = config_.volumes.find(parsed.letter);
                if (it == config_.volumes.end() || !it->second.root) return {nullptr, {ENOENT}};
                return openHostFile((*it->second.root / parsed.rest).string(), request);
            }
            case ParsedPath::Kind::HostFile: return openHostFile(parsed.rest, request);
            case ParsedPath::Kind::Invalid: break;
        }
        return {nullptr, {ENOENT}};
    }

    std::string errorText(int code) const override {
        char buffer[256];
        const char* text = ::strerror_r(code, buffer, sizeof buffer);
        const std::string s = text != nullptr ? text : "";
        return s.starts_with("Unknown error") ? std::string() : s;
    }

    std::vector<DriveEntry> drives() override {
        std::vector<DriveEntry> out;
        for (const auto& [letter, volume] : config_.volumes) {
            const std::string drive = std::string(1, letter) + ":";
            out.push_back({drive, volume.label.empty() ? drive : drive + " [" + volume.label + "]"});
        }
        return out;
    }

    std::string volumeFsName(std::string_view drive) override {
        const VolumeConfig* volume = volumeOf(drive);
        if (volume == nullptr) return {};
        if (!volume->fs.empty()) return volume->fs;
        return withVolumeReader(*volume, [](const VolumeReader& read) { return detectFsName(read); });
    }

    uint64_t totalClusters(std::string_view drive) override {
        const VolumeConfig* volume = volumeOf(drive);
        if (volume == nullptr) return 0;
        return withVolumeReader(*volume,
                                [](const VolumeReader& read) { return readTotalClusters(read).value_or(0); });
    }

    std::string pathFsName(std::string_view path) override {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::DriveFile) return upper(volumeFsName(std::string(1, parsed.letter) + ":"));
        if (parsed.kind != ParsedPath::Kind::HostFile) return {};
        std::error_code ec;
        const auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(parsed.rest, ec), ec);
        for (const auto& [letter, volume] : config_.volumes) {
            if (!volume.root) continue;
            const auto root = std::filesystem::weakly_canonical(*volume.root, ec);
            const auto rel = target.lexically_relative(root);
            if (!rel.empty() && *rel.begin() != "..") return upper(volumeFsName(std::string(1, letter) + ":"));
        }
        return hostPathFsName(parsed.rest);
    }

    OsError replaceFile(std::string_view from, std::string_view to) override {
        const std::optional<std::string> source = hostFilePath(from);
        const std::optional<std::string> target = hostFilePath(to);
        if (!source || !target) return {ENOENT};
        return replaceHostFile(*source, *target);
    }

    NtfsEnlargement enlargeNtfs(std::string_view drive, uint64_t sizeBytes) override {
        const VolumeConfig* volume = volumeOf(drive);
        if (volume == nullptr) return {false, "no volume " + std::string(drive)};
        const DeviceLayout& device = layout_.volumes.at(volume->letter);
        if (device.open != OpenPolicy::Ok) return {false, "the volume " + std::string(drive) + " cannot be opened"};
        return enlargeNtfsInImage(device.image, device.firstByte, device.byteLength, config_.dir, sizeBytes);
    }

    SettingsStore& settings() override { return settings_; }
    bool isSafeMode() override { return config_.safeMode; }
    bool isNtPlatform() override { return config_.nt; }

    bool exitWindows(uint32_t flags) override {
        // The log names the option the flags came from: 4 log-off, 5 shutdown, 7 restart, 12 power-off.
        const int option = flags == 4 ? 0 : flags == 5 ? 1 : flags == 7 ? 2 : flags == 12 ? 8 : -1;
        return appendEvent("exit-windows " + (option >= 0 ? std::to_string(option) : "flags=" + std::to_string(flags)));
    }

    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        std::string line = "start " + shellQuote(program);
        for (const auto& a : args) line += " " + shellQuote(a);
        return appendEvent(line);
    }

    bool openDocument(const std::string& path) override { return appendEvent("open " + shellQuote(path)); }

    std::string programFolder() override {
        std::error_code ec;
        return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    }

    void sleep(uint32_t milliseconds) override { sleptMs_ += milliseconds; }
    uint64_t nowMilliseconds() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + sleptMs_;
    }

private:
    const VolumeConfig* volumeOf(std::string_view drive) const {
        if (drive.size() < 2 || drive[1] != ':') return nullptr;
        const auto it = config_.volumes.find(static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0]))));
        return it == config_.volumes.end() ? nullptr : &it->second;
    }

    // A file path as open() takes it on the host: "x:\..." under the volume's root, or a host path.
    std::optional<std::string> hostFilePath(std::string_view path) const {
        const ParsedPath parsed = parseDevicePath(path);
        if (parsed.kind == ParsedPath::Kind::HostFile) return parsed.rest;
        if (parsed.kind != ParsedPath::Kind::DriveFile) return std::nullopt;
        const auto it = config_.volumes.find(parsed.letter);
        if (it == config_.volumes.end() || !it->second.root) return std::nullopt;
        return (*it->second.root / parsed.rest).string();
    }

    OpenResult openDevice(const DeviceLayout& device, const OpenRequest& request, bool isVolume) {
        if (device.open == OpenPolicy::Missing) return {nullptr, {ENOENT}};
        if (device.open == OpenPolicy::Denied) return {nullptr, {EACCES}};
        if (request.creation == kCreateNew) return {nullptr, {EEXIST}};
        const bool readable = (request.desiredAccess & kGenericRead) != 0;
        const bool writable = (request.desiredAccess & kGenericWrite) != 0;
        const int fd = ::open(device.image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd < 0) return {nullptr, {errno}};
        VirtualDeviceShape shape{device.firstByte, device.byteLength, device.lockOk, isVolume, device.geometry,
                               device.faults};
        return {makeVirtualDevice(fd, readable, writable, std::move(shape)), {}};
    }

    template <typename F>
    auto withVolumeReader(const VolumeConfig& volume, F&& use) -> decltype(use(VolumeReader{})) {
        OpenResult opened = openDevice(layout_.volumes.at(volume.letter), {kGenericRead}, true);
        if (!opened.ok()) return decltype(use(VolumeReader{})){};
        DeviceHandle& handle = *opened.handle;
        return use([&handle](uint64_t offset, std::span<uint8_t> buf) {
            handle.seek(offset);
            return handle.read(buf);
        });
    }

    bool appendEvent(const std::string& line) {
        const std::string file = (config_.dir / "events.log").string();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string text = line + "\n";
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok;
    }

    MachineConfig config_;
    MachineLayout layout_;
    IniSettingsStore settings_;
    uint64_t sleptMs_ = 0;
};

}  // namespace

VirtualLoad loadVirtualMachine(const std::string& machineDir) {
    MachineConfigResult config = readMachineConfig(machineDir);
    if (!config.config) return {nullptr, config.error};
    MachineLayoutResult layout = layOutMachine(*config.config);
    if (!layout.layout) return {nullptr, layout.error};
    return {std::make_unique<VirtualPlatform>(std::move(*config.config), std::move(*layout.layout)), {}};
}

}  // namespace sectorama
