// SPDX-License-Identifier: GPL-3.0-or-later
// What the task list's items carry beside their text.
#pragma once

#include <Qt>

namespace sectorama::ui {

// The number of an item's picture in the task list's picture list (from 1); no value for an
// item without a picture.
inline constexpr int kTaskPictureRole = Qt::UserRole + 1;

}  // namespace sectorama::ui
