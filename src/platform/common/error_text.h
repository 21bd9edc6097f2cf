// SPDX-License-Identifier: GPL-3.0-or-later
// The system's wording for an errno value.
#pragma once

#include <string>

namespace sectorama {

// The text the C library gives for `code`; empty for a code it has no text of its own for (it
// would only say "Unknown error N").
std::string errnoText(int code);

}  // namespace sectorama
