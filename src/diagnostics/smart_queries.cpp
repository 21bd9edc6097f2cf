// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_queries.h"

#include <string>
#include <utility>

#include "diagnostics/smart_texts.h"
#include "platform/common/device_path.h"
#include "views/off_thread.h"

namespace sectorama {

// Keeps references to platform and messages and takes over the idle callback.
SmartQueries::SmartQueries(Platform& platform, Messages& messages, std::function<void()> idle)
    : platform_(platform), messages_(messages), idle_(std::move(idle)) {}

SmartStatus SmartQueries::query(int diskNumber, std::chrono::sys_seconds now) {
    // offThread runs the read away from this thread. The lock there makes a second query, started
    // from inside idle_, wait until the first one's device read is done.
    SmartReading reading = offThread(idle_, [this, diskNumber] {
        const std::lock_guard turn(turn_);
        return readSmart(platform_, diskNumber);
    });
    // The judging runs here on the caller's thread, after the reading has come back.
    SmartStatus status = judgeSmart(platform_, messages_, diskNumber, std::move(reading), now);
    // Called only if a callback was set.
    if (judged_) judged_(status);
    return status;
}

std::optional<SmartStatus> SmartQueries::query(std::string_view diskText,
                                               std::chrono::sys_seconds now) {
    if (diskText.empty()) {
        messages_.show(std::string(kSelectDiskFirst), MsgIcon::Warning);
        return std::nullopt;
    }
    // Text that parses to no disk number is queried as disk -1.
    return query(parseDiskNumber(diskText).value_or(-1), now);
}

}  // namespace sectorama
