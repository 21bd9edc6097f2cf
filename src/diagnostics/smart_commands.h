// SPDX-License-Identifier: GPL-3.0-or-later
// The four S.M.A.R.T. commands as command blocks: which registers each one sets, and which
// drive/head value addresses disk n.
#pragma once

#include <array>
#include <cstdint>

#include "platform/smart_transport.h"

namespace sectorama {

enum class SmartCommand { Enable, Identify, ReadData, ReadThresholds };

using SmartCommandBlock = std::array<uint8_t, kSmartCommandBlockBytes>;

// The drive/head register for disk n. The NT family addresses every disk through its own handle
// (0xA0); the older driver reaches both drives of a channel through one, so odd disk numbers
// (the slaves) set bit 4. ENABLE always sends 0xA0.
uint8_t driveHeadFor(SmartCommand command, int diskNumber, bool ntPlatform);

// The zeroed block with the command's registers, the drive/head value and the disk number's
// low 8 bits as the drive number.
SmartCommandBlock smartCommandBlock(SmartCommand command, int diskNumber, bool ntPlatform);

}  // namespace sectorama
