// SPDX-License-Identifier: GPL-3.0-or-later
// The window's platform when the disks are the root worker's: what touches a device (the drive
// list, identities, opening volumes and disks, S.M.A.R.T., the partition table, mounting tools,
// the restart) is asked of the worker; what is the user's own (files the user opens, settings, the
// program folder, the clock, desktop programs) stays with the window's platform.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "worker/device_calls.h"
#include "worker/worker_connection.h"

namespace sectorama {

class WorkerPlatform final : public Platform {
  public:
    // `local` is not owned and outlives this; `connection` is the worker the runs use too.
    WorkerPlatform(Platform& local, std::shared_ptr<worker::WorkerConnection> connection)
        : local_(local), connection_(std::move(connection)) {}

    OpenResult open(std::string_view path, const OpenRequest& request) override;
    std::string errorText(int code) const override { return local_.errorText(code); }
    std::vector<DriveEntry> drives() override;
    std::optional<DeviceIdentity> identify(std::string_view path) override;
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override;
    std::vector<std::string> deviceUsers(const DeviceIdentity& device) override;
    bool holdsFile(const DeviceIdentity& device, std::string_view path) override;
    TableReread rereadPartitionTable(const DeviceIdentity& disk) override;
    std::string volumeFsName(std::string_view drive) override;
    uint64_t totalClusters(std::string_view drive) override;
    std::string pathFsName(std::string_view path) override { return local_.pathFsName(path); }
    OsError replaceFile(std::string_view from, std::string_view to) override {
        return local_.replaceFile(from, to);
    }
    FileAttributesResult fileAttributes(std::string_view path) override {
        return local_.fileAttributes(path);
    }
    OsError setFileAttributes(std::string_view path, uint32_t attributes) override {
        return local_.setFileAttributes(path, attributes);
    }
    OsError removeFile(std::string_view path) override { return local_.removeFile(path); }
    OpenResult createUserFile(std::string_view path) override {
        return local_.createUserFile(path);
    }
    NtfsEnlargement enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) override;
    SettingsStore& settings() override { return local_.settings(); }
    SmartOpenResult openSmart(std::string_view path, const OpenRequest& request) override;
    NvmeOpenResult openNvme(std::string_view path) override;
    std::string smartLogFolder() override { return local_.smartLogFolder(); }
    std::string rescueMapFolder() override { return local_.rescueMapFolder(); }
    std::vector<std::string> filesIn(std::string_view folder) override {
        return local_.filesIn(folder);
    }
    bool isSafeMode() override { return local_.isSafeMode(); }
    bool isNtPlatform() override { return local_.isNtPlatform(); }
    bool exitWindows(uint32_t flags) override;
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
    ProgramOutcome runProgram(const std::string& program,
                              const std::vector<std::string>& args) override;
    bool openDocument(const std::string& path) override { return local_.openDocument(path); }
    std::string programFolder() override { return local_.programFolder(); }
    void sleep(uint32_t milliseconds) override { local_.sleep(milliseconds); }
    uint64_t nowMilliseconds() override { return local_.nowMilliseconds(); }

  private:
    OpenResult openRemote(worker::DeviceRequest request);

    Platform& local_;
    std::shared_ptr<worker::WorkerConnection> connection_;
};

}  // namespace sectorama
