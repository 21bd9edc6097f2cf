#include "worker/worker_connection.h"

namespace sectorama::worker {

WorkerClient& WorkerConnection::client() {
    if (!client_ || !client_->usable()) {
        client_.reset();
        client_ = std::make_unique<WorkerClient>(command_);
        ++generation_;
    }
    return *client_;
}

}  // namespace sectorama::worker
