// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the "File System Details" window: caption and value, in the order appended.
#pragma once

#include <string>
#include <vector>

namespace sectorama {

struct DetailRow {
    std::string caption;  // first column, "BPB field"
    std::string value;    // second column, "Value"
};

using DetailRows = std::vector<DetailRow>;

inline void addDetailRow(DetailRows& rows, std::string caption, std::string value) {
    rows.push_back({std::move(caption), std::move(value)});
}

}  // namespace sectorama
