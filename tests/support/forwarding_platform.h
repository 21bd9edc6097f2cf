// A platform double that passes every call to another platform. Doubles derive from it and
// override only what they change, so that a new Platform call is forwarded here, once.
#pragma once

#include "platform/platform.h"

namespace sectorama::test {

class ForwardingPlatform : public Platform {
  public:
    // `inner` is not owned and must outlive this platform.
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

    OpenResult open(std::string_view path, const OpenRequest& request) override {
        return inner_.open(path, request);
    }
    std::string errorText(int code) const override { return inner_.errorText(code); }
    std::vector<DriveEntry> drives() override { return inner_.drives(); }
    std::optional<DeviceIdentity> identify(std::string_view path) override {
        return inner_.identify(path);
    }
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override {
        return inner_.openIdentified(device, request);
    }
    std::vector<std::string> deviceUsers(const DeviceIdentity& device) override {
        return inner_.deviceUsers(device);
    }
    bool holdsFile(const DeviceIdentity& device, std::string_view path) override {
        return inner_.holdsFile(device, path);
    }
    TableReread rereadPartitionTable(const DeviceIdentity& disk) override {
        return inner_.rereadPartitionTable(disk);
    }
    std::string volumeFsName(std::string_view drive) override { return inner_.volumeFsName(drive); }
    uint64_t totalClusters(std::string_view drive) override { return inner_.totalClusters(drive); }
    std::string pathFsName(std::string_view path) override { return inner_.pathFsName(path); }
    OsError replaceFile(std::string_view from, std::string_view to) override {
        return inner_.replaceFile(from, to);
    }
    NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) override {
        return inner_.enlargeNtfs(volume, sizeBytes);
    }
    SettingsStore& settings() override { return inner_.settings(); }
    SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) override {
        return inner_.openSmart(path, request);
    }
    std::string smartLogFolder() override { return inner_.smartLogFolder(); }
    bool isSafeMode() override { return inner_.isSafeMode(); }
    bool isNtPlatform() override { return inner_.isNtPlatform(); }
    bool exitWindows(uint32_t flags) override { return inner_.exitWindows(flags); }
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        return inner_.startProgram(program, args);
    }
    bool openDocument(const std::string& path) override { return inner_.openDocument(path); }
    std::string programFolder() override { return inner_.programFolder(); }
    void sleep(uint32_t milliseconds) override { inner_.sleep(milliseconds); }
    uint64_t nowMilliseconds() override { return inner_.nowMilliseconds(); }

  private:
    Platform& inner_;
};

}  // namespace sectorama::test
