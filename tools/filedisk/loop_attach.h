// SPDX-License-Identifier: GPL-3.0-or-later
// A loop device set up on an image file that is open already, so that what the device reads is
// the very file that was checked, not whatever a name points to by then.
#pragma once

#include <string>

namespace filedisk {

struct LoopAttachment {
    std::string device;   // "/dev/loop3"; empty when none could be set up
    std::string problem;  // why not
};

// Takes a free loop device and sets it up on `imageFd`, read-only when `readOnly` (and always when
// the descriptor is open for reading only). `name` is what messages call the image.
LoopAttachment attachLoop(int imageFd, const std::string& name, bool readOnly);

}  // namespace filedisk
