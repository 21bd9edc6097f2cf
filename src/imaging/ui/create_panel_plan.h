// SPDX-License-Identifier: GPL-3.0-or-later
// The create panel's controls read as the image creation takes them.
#pragma once

#include "imaging/image_creation_plan.h"
#include "imaging/ui/create_panel.h"

namespace sectorama::ui {

// The option chosen; nullopt when neither is checked.
std::optional<ImageKind> chosenImageKind(const CreatePanel& controls);

// The drive list's current drive, the option, the analysis's counts, kind and map damage, and
// Label11 as they are now.
ImageCreationPlan creationPlan(const CreatePanel& controls);

}  // namespace sectorama::ui
