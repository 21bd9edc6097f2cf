// SPDX-License-Identifier: GPL-3.0-or-later
// An NVMe controller's Identify Controller data and its SMART / Health Information log page (log
// 02h), decoded from the bytes the controller returns, in the layout the NVMe standard gives
// them, all fields little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "diagnostics/uint128.h"

namespace sectorama {

// Identify Controller: serial number (bytes 4-23), model number (24-63), firmware revision
// (64-71), ASCII padded with blanks; the blanks and zeros at either end are trimmed here.
struct NvmeIdentity {
    std::string model;
    std::string serialNumber;
    std::string firmware;
    bool operator==(const NvmeIdentity&) const = default;
};

// nullopt unless the span holds the whole 4096-byte structure.
std::optional<NvmeIdentity> decodeNvmeIdentify(std::span<const uint8_t> identify);

// The critical warning bits of byte 0.
enum NvmeCriticalWarning : uint8_t {
    kNvmeSpareBelowThreshold = 0x01,
    kNvmeTemperature = 0x02,
    kNvmeReliabilityDegraded = 0x04,
    kNvmeReadOnly = 0x08,
    kNvmeVolatileBackupFailed = 0x10,
    kNvmePersistentMemoryReadOnly = 0x20,
};

struct NvmeHealth {
    uint8_t criticalWarning = 0;
    uint16_t temperatureKelvin = 0;  // the composite temperature
    uint8_t availableSpare = 0;      // percent
    uint8_t availableSpareThreshold = 0;
    uint8_t percentageUsed = 0;  // may exceed 100
    Uint128 dataUnitsRead;       // units of 1000 sectors of 512 bytes
    Uint128 dataUnitsWritten;
    Uint128 hostReadCommands;
    Uint128 hostWriteCommands;
    Uint128 controllerBusyMinutes;
    Uint128 powerCycles;
    Uint128 powerOnHours;
    Uint128 unsafeShutdowns;
    Uint128 mediaErrors;  // media and data integrity errors
    Uint128 errorLogEntries;
    uint32_t warningTemperatureMinutes = 0;
    uint32_t criticalTemperatureMinutes = 0;
    std::array<uint16_t, 8> sensorKelvin{};  // 0: the sensor is not implemented
    bool operator==(const NvmeHealth&) const = default;
};

struct NvmeHealthDecode {
    std::optional<NvmeHealth> health;
    std::string error;  // why the bytes are no log page
};

// Refuses anything but exactly 512 bytes.
NvmeHealthDecode decodeNvmeHealth(std::span<const uint8_t> page);

// Kelvin to degrees Celsius as the drives' own tools show them: the whole Kelvin less 273.
int kelvinToCelsius(uint16_t kelvin);

}  // namespace sectorama
