// SPDX-License-Identifier: GPL-3.0-or-later
// A volume held in memory: for tests and fuzzing, and for a volume already read whole.
#pragma once

#include <vector>

#include "damage/damage_report.h"

namespace sectorama {

class MemoryVolumeBytes : public VolumeBytes {
  public:
    explicit MemoryVolumeBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    bool read(int64_t offset, std::span<uint8_t> out) override;

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace sectorama
