// SPDX-License-Identifier: GPL-3.0-or-later
// The panels of the main window.
#pragma once

namespace sectorama {

// Which of the main window's panels is visible.
enum class Panel { None, Home, Create, Restore, DiskCopy, Mount, Diagnostics };

}  // namespace sectorama
