// SPDX-License-Identifier: GPL-3.0-or-later
// The last value seen of every attribute, per disk number, in the settings store: the key
// "SOFTWARE\Quillfen\Sectorama\attributes\Drv<n>", one value per attribute ID in decimal, holding
// the current value in decimal. It belongs to the number, not to the drive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

// Where the evaluation reads and writes the previous values; tests and fuzzers keep them in memory.
class AttributeHistory {
  public:
    virtual ~AttributeHistory() = default;
    // The remembered value as text; empty when there is none or it cannot be read.
    virtual std::string lastValue(uint8_t id) = 0;
    // A failed write is not reported: the next query then sees the attribute as changed.
    virtual void remember(uint8_t id, std::string_view value) = 0;
};

// The history key of disk n.
std::string historyKeyPath(int diskNumber);

class RegistryHistory final : public AttributeHistory {
  public:
    RegistryHistory(Platform& platform, int diskNumber);
    std::string lastValue(uint8_t id) override;
    void remember(uint8_t id, std::string_view value) override;

  private:
    Platform& platform_;
    std::string keyPath_;
};

}  // namespace sectorama
