// SPDX-License-Identifier: GPL-3.0-or-later
// A host file of a virtual machine with injected faults: reads and writes that touch a listed
// sector fall short there, as they do on the machine's disks. Everything else is the file's own.
#pragma once

#include <memory>

#include "platform/device_handle.h"
#include "platform/virtual/virtual_device.h"

namespace sectorama {

// Wraps an open host file; `faults` are in the file's own sectors.
HandlePtr withFileFaults(HandlePtr file, std::shared_ptr<const ImageFaults> faults);

}  // namespace sectorama
