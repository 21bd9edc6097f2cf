// SPDX-License-Identifier: GPL-3.0-or-later
// Virtual machine disks that answer S.M.A.R.T. queries from recordings.
#pragma once

#include <cstdint>
#include <vector>

#include "support/machine_builder.h"
#include "support/smart_fixtures.h"

namespace sectorama::test {

// Disk n, served one recording per query in turn (the last repeating); with none, a disk that
// takes no S.M.A.R.T. commands.
void addSmartDisk(MachineBuilder& machine, int n, const std::vector<Recording>& recordings,
                  uint64_t sectors = 2048);

// The sample drive with attribute 5 at its threshold (36) and 300 reallocated sectors.
Recording criticalRecording();

}  // namespace sectorama::test
