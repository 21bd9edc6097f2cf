// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual disk behind a USB bridge: the Linux pass-through channel runs over a simulated SG_IO
// that takes the CDB forms the bridge passes and answers the ATA command in it from the disk's
// recorded replies, so that the fallback between the forms and a bridge that passes nothing are
// what a virtual machine shows.
#pragma once

#include <memory>

#include "platform/smart_transport.h"
#include "platform/virtual/machine_config.h"

namespace sectorama {

std::unique_ptr<SmartTransport> openBridgedDisk(UsbBridge bridge,
                                                std::unique_ptr<SmartTransport> drive);

}  // namespace sectorama
