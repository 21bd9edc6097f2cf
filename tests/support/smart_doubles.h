// Doubles for the S.M.A.R.T. channel: a platform that passes everything to a real (virtual) one
// but can hand out a scripted channel, and that channel, which records every call.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sectorama::test {

struct SmartCall {
    std::string kind;  // "version", "send", "receive"
    std::vector<uint8_t> block;
};

// What the scripted channel saw; shared with the test, so it outlives the channel.
struct SmartLog {
    std::vector<SmartCall> calls;
    bool closed = false;
    std::vector<std::string> kinds() const;
};

class ScriptedSmartTransport final : public SmartTransport {
  public:
    explicit ScriptedSmartTransport(std::shared_ptr<SmartLog> log) : log_(std::move(log)) {}
    ~ScriptedSmartTransport() override { log_->closed = true; }

    bool versionOk = true;
    bool enableOk = true;
    // Reply sectors by ATA command (0xEC) or S.M.A.R.T. subcommand (0xD0, 0xD1); a command without
    // one fails after scribbling over the reply, as a careless driver might.
    std::map<uint8_t, std::vector<uint8_t>> sectors;

    bool version() override;
    bool sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) override;
    bool receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) override;

  private:
    std::shared_ptr<SmartLog> log_;
};

class ForwardingPlatform final : public Platform {
  public:
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
    // When set, openSmart asks this instead of the inner platform.
    std::function<SmartOpenResult(std::string_view path, const OpenRequest& request)> onOpenSmart;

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
    TableReread rereadPartitionTable(const DeviceIdentity& disk) override {
        return inner_.rereadPartitionTable(disk);
    }
    bool holdsFile(const DeviceIdentity& device, std::string_view path) override {
        return inner_.holdsFile(device, path);
    }
    std::string volumeFsName(std::string_view drive) override { return inner_.volumeFsName(drive); }
    uint64_t totalClusters(std::string_view drive) override { return inner_.totalClusters(drive); }
    std::string pathFsName(std::string_view path) override { return inner_.pathFsName(path); }
    SettingsStore& settings() override { return inner_.settings(); }
    SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) override {
        return onOpenSmart ? onOpenSmart(path, request) : inner_.openSmart(path, request);
    }
    std::string smartLogFolder() override { return inner_.smartLogFolder(); }
    OsError replaceFile(std::string_view from, std::string_view to) override {
        return inner_.replaceFile(from, to);
    }
    NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) override {
        return inner_.enlargeNtfs(volume, sizeBytes);
    }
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
