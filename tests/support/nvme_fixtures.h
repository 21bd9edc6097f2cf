// SPDX-License-Identifier: GPL-3.0-or-later
// NVMe SMART / Health Information log pages composed field by field at their offsets, and virtual
// machine disks that answer with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/uint128.h"
#include "support/machine_builder.h"

namespace sectorama::test {

using Page = std::vector<uint8_t>;

// A little-endian field of `width` bytes at `offset`.
struct PageField {
    std::size_t offset;
    std::size_t width;
    Uint128 value;
};

// 512 zero bytes with the fields put in.
Page nvmeHealthPage(const std::vector<PageField>& fields);

// A drive in use for a while and healthy: 38 °C, spare 100% (threshold 10%), 3% used, 1,000,000
// data units read, 2,000,000 written, 4321 power-on hours, 17 unsafe shutdowns.
Page healthyNvmePage();

// The identity machine.ini gives the NVMe disks here.
inline constexpr const char* kNvmeModel = "Samsung SSD 980 PRO 1TB";
inline constexpr const char* kNvmeSerial = "S5GXNX0T123456";
inline constexpr const char* kNvmeFirmware = "5B2QGXA7";

// Writes the page into the machine folder and declares disk n an NVMe disk with it and the
// identity above.
void addNvmeDisk(MachineBuilder& machine, int n, const Page& page, uint64_t sectors = 2048);

}  // namespace sectorama::test
