// SPDX-License-Identifier: GPL-3.0-or-later
// The S.M.A.R.T. queries of a window. A query's device part (its commands, each with a minute of
// timeout on a failing drive) runs off the caller's thread while the caller idles, so that a
// window keeps painting and answering meanwhile; the judging, its boxes, the history and the log
// stay on the caller's thread. A query asked for while another waits (a click the idling served)
// waits its turn: the devices are asked one query at a time.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "diagnostics/smart_status.h"

namespace sectorama {

class SmartQueries {
  public:
    // `platform` and `messages` are not owned and outlive this; `idle` is called every few
    // milliseconds while a query waits (a window lets its event loop run there).
    SmartQueries(Platform& platform, Messages& messages, std::function<void()> idle);

    // Called with every judged query on the caller's thread, after its line went to the log.
    void setJudged(std::function<void(const SmartStatus&)> judged) { judged_ = std::move(judged); }

    SmartStatus query(int diskNumber, std::chrono::sys_seconds now);
    // The disk the disk list's text names. Empty text warns "Please select a physical disk
    // first!" and queries nothing (nullopt); a text that is no disk number names no disk.
    std::optional<SmartStatus> query(std::string_view diskText, std::chrono::sys_seconds now);

  private:
    Platform& platform_;
    Messages& messages_;
    std::function<void()> idle_;
    std::function<void(const SmartStatus&)> judged_;
    std::mutex turn_;  // held by the thread that reads a device
};

}  // namespace sectorama
