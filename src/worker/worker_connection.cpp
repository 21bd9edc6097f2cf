// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/worker_connection.h"

namespace sectorama::worker {

// Hands queries the current worker, except after one that never welcomed the window: they then get
// null until a run calls client(). That call clears the flag and, when no usable worker exists,
// starts one and bumps the generation.
WorkerClient* WorkerConnection::queryClient() {
    if (client_ && !client_->usable() && !client_->greeted()) startRefused_ = true;
    if (startRefused_) return nullptr;
    return &client();
}

void WorkerConnection::drop() {
    if (client_ && !client_->greeted()) startRefused_ = true;
    client_.reset();
}

WorkerClient& WorkerConnection::client() {
    startRefused_ = false;
    if (!client_ || !client_->usable()) {
        client_.reset();
        client_ = std::make_unique<WorkerClient>(command_);
        ++generation_;
    }
    return *client_;
}

}  // namespace sectorama::worker
