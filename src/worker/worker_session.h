// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's message handling: a Hello that picks the system (or a virtual machine), then runs
// one at a time, each with its view and boxes sent to the window, and the window's device queries
// between them, until Bye or the window goes away. Every message out of order, unknown or malformed
// is answered with an Error and the worker carries on; a stream that cannot be followed ends it.
// Nothing the window sends can crash it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "worker/device_server.h"
#include "worker/link.h"
#include "worker/protocol.h"
#include "worker/tasks.h"

namespace sectorama::worker {

// What a Hello gives: the runs on the system it asks for, or why not; and the platform the
// window's device queries go to (none: they are refused).
struct WorkerBackend {
    std::unique_ptr<Tasks> tasks;
    std::string error;
    std::unique_ptr<Platform> platform = nullptr;
};
using BackendMaker = std::function<WorkerBackend(const Hello& hello)>;

class WorkerSession {
  public:
    // `link` is not owned and outlives this.
    WorkerSession(Link& link, BackendMaker makeBackend)
        : link_(link), makeBackend_(std::move(makeBackend)) {}

    // Serves until Bye, the window's going away or a broken stream.
    void serve();
    // One message outside a run. False once the session is over.
    bool handle(const Frame& frame);

  private:
    void hello(const Frame& frame);
    void run(const Frame& frame);
    void device(const Frame& frame);
    void refuse(const std::string& reason);

    Link& link_;
    BackendMaker makeBackend_;
    // In this order: the runs and the open devices go before the platform they use.
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<DeviceServer> devices_;
    std::unique_ptr<Tasks> tasks_;
    bool over_ = false;
    uint32_t questionIds_ = 0;
};

}  // namespace sectorama::worker
