// A platform double over a real (virtual) platform: every call passes through, the handles it
// hands out are counted while open, and a read of a chosen path can be made to throw, as a
// failing allocation or a broken library would.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace sectorama::test {

class ThrowingPlatform final : public Platform {
  public:
    explicit ThrowingPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}

    // The `readNumber`-th read (from 1) on a handle opened on `path` throws std::runtime_error
    // with `text`; reads before and after pass through.
    void throwOnRead(std::string path, int readNumber, std::string text) {
        throwPath_ = std::move(path);
        throwAt_ = readNumber;
        throwText_ = std::move(text);
        reads_ = 0;
    }
    // Handles opened through this platform and not yet closed.
    int openHandles() const { return *openHandles_; }

    OpenResult open(std::string_view path, const OpenRequest& request) override;
    std::string errorText(int code) const override { return inner_->errorText(code); }
    std::vector<DriveEntry> drives() override { return inner_->drives(); }
    std::optional<DeviceIdentity> identify(std::string_view path) override {
        return inner_->identify(path);
    }
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override;
    std::vector<std::string> deviceUsers(const DeviceIdentity& device) override {
        return inner_->deviceUsers(device);
    }
    bool holdsFile(const DeviceIdentity& device, std::string_view path) override {
        return inner_->holdsFile(device, path);
    }
    TableReread rereadPartitionTable(const DeviceIdentity& disk) override {
        return inner_->rereadPartitionTable(disk);
    }
    OsError replaceFile(std::string_view from, std::string_view to) override {
        return inner_->replaceFile(from, to);
    }
    FileAttributesResult fileAttributes(std::string_view path) override {
        return inner_->fileAttributes(path);
    }
    OsError setFileAttributes(std::string_view path, uint32_t attributes) override {
        return inner_->setFileAttributes(path, attributes);
    }
    OsError removeFile(std::string_view path) override { return inner_->removeFile(path); }
    NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) override {
        return inner_->enlargeNtfs(volume, sizeBytes);
    }
    std::string volumeFsName(std::string_view drive) override {
        return inner_->volumeFsName(drive);
    }
    uint64_t totalClusters(std::string_view drive) override { return inner_->totalClusters(drive); }
    std::string pathFsName(std::string_view path) override { return inner_->pathFsName(path); }
    SettingsStore& settings() override { return inner_->settings(); }
    SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) override {
        return inner_->openSmart(path, request);
    }
    std::string smartLogFolder() override { return inner_->smartLogFolder(); }
    bool isSafeMode() override { return inner_->isSafeMode(); }
    bool isNtPlatform() override { return inner_->isNtPlatform(); }
    bool exitWindows(uint32_t flags) override { return inner_->exitWindows(flags); }
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override {
        return inner_->startProgram(program, args);
    }
    bool openDocument(const std::string& path) override { return inner_->openDocument(path); }
    std::string programFolder() override { return inner_->programFolder(); }
    void sleep(uint32_t milliseconds) override { inner_->sleep(milliseconds); }
    uint64_t nowMilliseconds() override { return inner_->nowMilliseconds(); }

  private:
    friend class CountedHandle;
    // Throws when this read on `path` is the chosen one.
    void reading(const std::string& path);

    std::unique_ptr<Platform> inner_;
    std::shared_ptr<int> openHandles_ = std::make_shared<int>(0);
    std::string throwPath_;
    int throwAt_ = 0;
    std::string throwText_;
    int reads_ = 0;
};

}  // namespace sectorama::test
