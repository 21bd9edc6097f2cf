#include "worker/task_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "worker/local_tasks.h"
#include "worker/worker_tasks.h"

namespace sectorama {

std::string workerProgram(const std::string& programFolder) {
    if (!programFolder.empty()) {
        const std::filesystem::path beside =
            std::filesystem::path(programFolder) / "sectorama-worker";
        struct stat st {};
        if (::stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return SECTORAMA_WORKER_INSTALLED;
}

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

std::unique_ptr<Tasks> windowTasks(Platform& platform, const std::optional<std::string>& machineDir,
                                   bool runningAsRoot) {
    if (!machineDir && runningAsRoot) return std::make_unique<LocalTasks>(platform);
    return std::make_unique<WorkerTasks>(
        workerCommand(workerProgram(platform.programFolder()), machineDir));
}

}  // namespace sectorama
