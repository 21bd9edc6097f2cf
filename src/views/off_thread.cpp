// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/off_thread.h"

namespace sectorama {

OffThreadWorker::OffThreadWorker() : thread_([this] { serve(); }) {}

OffThreadWorker::~OffThreadWorker() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so that serve cannot check the flag and then miss this notification.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void OffThreadWorker::hand(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void OffThreadWorker::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Reached with jobs empty only once stopping_ is set, so queued jobs still run first.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked while the job runs, so hand() can queue more behind a job stuck in a read.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace sectorama
