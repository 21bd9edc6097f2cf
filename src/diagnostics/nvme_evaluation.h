// SPDX-License-Identifier: GPL-3.0-or-later
// What an NVMe drive's health log says, in the terms NVMe uses: the verdict from the critical
// warning bits and the available spare, and the log's fields as named rows for the window, the
// command line and the attribute log alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/attribute_evaluation.h"
#include "diagnostics/nvme_records.h"

namespace sectorama {

struct NvmeVerdict {
    // Critical for a set bit that threatens the data (spare below threshold, reliability
    // degraded, read-only media, failed backup) or spare below its threshold; Warning for the
    // other bits; Ok when no bit is set and the spare is at or above its threshold.
    Notification notification = Notification::Ok;
    std::string message;  // "Critical Warning: ..." with every reason in plain words
};

NvmeVerdict judgeNvmeHealth(const NvmeHealth& health);

// "38 °C".
std::string nvmeTemperatureText(uint16_t kelvin);

struct NvmeField {
    std::string key;    // "data_units_read": the name in the attribute log and in JSON
    std::string name;   // "Data Units Read": as the window and the command line show it
    Uint128 number;     // as the log page holds it (temperatures in Kelvin)
    std::string text;   // as shown: "38 °C", "100%", the exact decimal count
    bool wide = false;  // one of the 128-bit counters
};

// Every field of the page in its order; temperature sensors only when implemented (nonzero).
std::vector<NvmeField> nvmeFields(const NvmeHealth& health);

// The shown name of a field's key ("Temperature Sensor 3" for "temperature_sensor_3_kelvin");
// empty for a key no page field has.
std::string nvmeFieldName(std::string_view key);

}  // namespace sectorama
