// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only attribute as a host file's mode bits, for every backend that keeps attributes on
// host files.
#pragma once

#include <cstdint>

namespace sectorama {

// The mode with the write bits taken away (read-only) or the owner's given back.
inline uint32_t modeForReadOnly(uint32_t mode, bool readOnly) {
    return readOnly ? (mode & ~uint32_t{0222}) : (mode | 0200);
}

}  // namespace sectorama
