// SPDX-License-Identifier: GPL-3.0-or-later
// A platform double that passes every call to another platform, with hooks that let a test make
// chosen calls fail or hand out its own doubles: the S.M.A.R.T. channel, file operations on
// chosen paths, and the devices opened on chosen paths.
// Other doubles derive from it and override only what they change, so that a new Platform call
// is forwarded here, once.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace sectorama::test {

// The file operations a test can make fail; an open counts as Write when it asks for write access.
enum class FileCall { Read, Write, Replace, SetAttributes, Remove };

class ForwardingPlatform : public Platform {
  public:
    // `inner` is not owned and must outlive this platform.
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
    // When set, openSmart asks this instead of the inner platform.
    std::function<SmartOpenResult(std::string_view path, const OpenRequest& request)> onOpenSmart;
    // When set, runProgram asks this instead of the inner platform.
    std::function<ProgramOutcome(const std::string& program, const std::vector<std::string>& args)>
        onRunProgram;

    // A file operation on a path fails with the given error instead of reaching the inner
    // platform: fail(FileCall::Write, R"(c:\boot.ini)", EROFS). Paths compare as the core
    // wrote them.
    void fail(FileCall call, std::string path, int code) {
        failures_[{call, std::move(path)}] = code;
    }

    // Opens of `path` (as the core writes it) get a handle that `device` makes instead of the
    // inner platform's: a device double the test controls, such as one whose reads wait.
    void serve(std::string path, std::function<HandlePtr()> device) {
        served_[std::move(path)] = std::move(device);
    }

    OpenResult open(std::string_view path, const OpenRequest& request) override {
        const bool writes = (request.desiredAccess & kGenericWrite) != 0;
        if (const int code = failure(writes ? FileCall::Write : FileCall::Read, path))
            return {nullptr, {code}};
        if (const auto served = served_.find(std::string(path)); served != served_.end())
            return {served->second(), {}};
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
    NvmeOpenResult openNvme(std::string_view path) override { return inner_.openNvme(path); }
    std::string smartLogFolder() override { return inner_.smartLogFolder(); }
    std::string rescueMapFolder() override { return inner_.rescueMapFolder(); }
    OsError replaceFile(std::string_view from, std::string_view to) override {
        if (const int code = failure(FileCall::Replace, to)) return {code};
        return inner_.replaceFile(from, to);
    }
    FileAttributesResult fileAttributes(std::string_view path) override {
        return inner_.fileAttributes(path);
    }
    OsError setFileAttributes(std::string_view path, uint32_t attributes) override {
        if (const int code = failure(FileCall::SetAttributes, path)) return {code};
        return inner_.setFileAttributes(path, attributes);
    }
    OsError removeFile(std::string_view path) override {
        if (const int code = failure(FileCall::Remove, path)) return {code};
        return inner_.removeFile(path);
    }
    OpenResult createUserFile(std::string_view path) override {
        if (const int code = failure(FileCall::Write, path)) return {nullptr, {code}};
        return inner_.createUserFile(path);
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
    ProgramOutcome runProgram(const std::string& program,
                              const std::vector<std::string>& args) override {
        return onRunProgram ? onRunProgram(program, args) : inner_.runProgram(program, args);
    }
    bool openDocument(const std::string& path) override { return inner_.openDocument(path); }
    std::string programFolder() override { return inner_.programFolder(); }
    std::string shippedProgram(const std::string& name) override {
        return inner_.shippedProgram(name);
    }
    void sleep(uint32_t milliseconds) override { inner_.sleep(milliseconds); }
    uint64_t nowMilliseconds() override { return inner_.nowMilliseconds(); }

  private:
    int failure(FileCall call, std::string_view path) const {
        const auto it = failures_.find({call, std::string(path)});
        return it == failures_.end() ? 0 : it->second;
    }

    Platform& inner_;
    std::map<std::pair<FileCall, std::string>, int> failures_;
    std::map<std::string, std::function<HandlePtr()>> served_;
};

}  // namespace sectorama::test
