// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/task_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "worker/local_tasks.h"
#include "worker/worker_platform.h"
#include "worker/worker_tasks.h"

namespace sectorama {

namespace {

constexpr const char* kWorkerName = "sectorama-worker";

}  // namespace

// An executable regular file named after the worker, beside the program, is preferred. Otherwise
// the path is built from SECTORAMA_WORKER_FROM_BINDIR and normalized, without checking that it
// exists.
std::string workerProgram(const std::string& programFolder) {
    const std::filesystem::path folder(programFolder);
    const std::filesystem::path beside = folder / kWorkerName;
    struct stat st {};
    if (::stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(beside.c_str(), X_OK) == 0)
        return beside.string();
    // pkexec compares the path with the polkit action's exactly: no "bin/../" in it.
    return (folder / SECTORAMA_WORKER_FROM_BINDIR / kWorkerName).lexically_normal().string();
}

// For a virtual machine, the worker runs directly with the user's rights and is given an absolute
// folder. The folder is kept as given if it cannot be made absolute. The real system goes through
// pkexec and has no folder.
worker::WorkerCommand workerCommand(const std::string& program,
                                    const std::optional<std::string>& machineDir) {
    worker::WorkerCommand command;
    if (machineDir) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(*machineDir, error);
        command.machineDir = error ? *machineDir : absolute.string();
        command.argv = {program};
    } else {
        command.argv = {"pkexec", program};
    }
    return command;
}

WindowBackends windowBackends(Platform& platform, const std::optional<std::string>& machineDir,
                              bool runningAsRoot) {
    WindowBackends backends;
    if (!machineDir && runningAsRoot) {
        backends.tasks = std::make_unique<LocalTasks>(platform);
        backends.platform = &platform;
        return backends;
    }
    // One worker for the runs and the queries: pkexec asks once.
    auto connection = std::make_shared<worker::WorkerConnection>(
        workerCommand(workerProgram(platform.programFolder()), machineDir));
    backends.tasks = std::make_unique<WorkerTasks>(connection);
    backends.remote = std::make_unique<WorkerPlatform>(platform, connection);
    backends.platform = backends.remote.get();
    return backends;
}

}  // namespace sectorama
