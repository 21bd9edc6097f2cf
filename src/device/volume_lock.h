// SPDX-License-Identifier: GPL-3.0-or-later
// Control codes and the exclusive lock of a volume or disk.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "views/operation_view.h"

namespace sectorama {

// The published CTL_CODE rule.
constexpr uint32_t ctlCode(uint32_t deviceType, uint32_t function, uint32_t method,
                           uint32_t access) {
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

inline constexpr uint32_t kFsctlLockVolume = ctlCode(9, 6, 0, 0);  // 0x00090018
inline constexpr int kLockAttempts = 21;
inline constexpr uint32_t kLockIntervalMs = 5000 / 20;

// Up to 21 lock attempts 250 ms apart (a failure is followed by the pause, also the last one),
// then one log line with the outcome. Nobody acts on the result but the log.
bool lockVolume(Platform& platform, DeviceHandle& handle, OperationView& log);

// The line that logs a lock's outcome.
void logLockOutcome(OperationView& log, bool locked);

}  // namespace sectorama
