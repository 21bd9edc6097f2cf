// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/worker_backend.h"

#include <unistd.h>

#include "platform/platform_factory.h"
#include "worker/local_tasks.h"
#include "worker/machine_folder.h"

namespace sectorama::worker {

// Builds the worker's backend from its Hello. A machine folder named there must first pass
// machineFolderRefusal for the worker's effective user. The chosen platform then backs the local
// tasks, and is moved into the backend only after the tasks are built on it. Any refusal comes
// back as the error, with no tasks.
WorkerBackend makeWorkerBackend(const Hello& hello) {
    if (hello.machineDir) {
        std::string refusal = machineFolderRefusal(*hello.machineDir, ::geteuid());
        if (!refusal.empty()) return {nullptr, std::move(refusal)};
    }
    PlatformChoice choice = choosePlatform(hello.machineDir);
    if (!choice.platform) return {nullptr, std::move(choice.error)};
    WorkerBackend backend;
    backend.tasks = std::make_unique<LocalTasks>(*choice.platform);
    backend.platform = std::move(choice.platform);
    return backend;
}

}  // namespace sectorama::worker
