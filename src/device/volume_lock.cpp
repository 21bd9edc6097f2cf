// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/volume_lock.h"

namespace sectorama {

// Each failed attempt sleeps 250 ms and then reports the total wait so far: 250, 500, and so on,
// up to 5250 ms after the 21st attempt. A success stops at once, without a pause.
bool lockVolume(Platform& platform, DeviceHandle& handle, OperationView& log) {
    bool locked = false;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (handle.lock()) {
            locked = true;
            break;
        }
        platform.sleep(kLockIntervalMs);
        log.waiting(int64_t{attempt + 1} * kLockIntervalMs);
    }
    logLockOutcome(log, locked);
    return locked;
}

void logLockOutcome(OperationView& log, bool locked) {
    log.log(std::string("Drive was succesfully locked for exclusive access = ") +
            (locked ? "True" : "False"));
}

}  // namespace sectorama
