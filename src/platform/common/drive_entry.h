// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a drive list entry, as both backends give it.
#pragma once

#include <string>

#include "platform/types.h"

namespace sectorama {

// "d:" or "d: [LABEL]"; a volume whose sector 0 is an interrupted restore's marker shows that
// instead of any label ("d: [an interrupted restore]").
DriveEntry driveEntry(std::string drive, const std::string& label, bool interruptedRestore);

}  // namespace sectorama
