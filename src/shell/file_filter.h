// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the system dialog's filter text into the list of name filters a Qt dialog takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sectorama {

// "RAW Image Complete (*.RAWC)|*.RAWC|All|*.*" gives {"RAW Image Complete (*.RAWC)", "All (*)"}:
// the description keeps its text, its trailing "(...)" standing for the real patterns, which
// are separated by blanks. "*.*" matches every name, as the system's dialog means it. A
// description without its pattern is dropped.
std::vector<std::string> qtNameFilters(std::string_view filter);

}  // namespace sectorama
