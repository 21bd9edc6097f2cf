// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/attribute_names.h"

#include <array>
#include <utility>

namespace sectorama {

namespace {

// Maps S.M.A.R.T. attribute IDs to fixed names through a table of ID and name pairs searched in
// order. IDs absent from the table, such as 14 to 190, get no name, and attributeName returns
// nullopt for them. The names are views of string literals, so a returned string_view stays valid
// for the whole run.
constexpr std::array<std::pair<uint8_t, std::string_view>, 37> kAttributeNames{{
    {0, "ATTR_INVALID"},
    {1, "READ_ERROR_RATE"},
    {2, "THROUGHPUT_PERF"},
    {3, "SPIN_UP_TIME"},
    {4, "START_STOP_COUNT"},
    {5, "REALLOC_SECTOR_COUNT"},
    {6, "READ_CHANNEL_MARGIN"},
    {7, "SEEK_ERROR_RATE"},
    {8, "SEEK_TIME_PERF"},
    {9, "POWER_ON_HRS_COUNT"},
    {10, "SPIN_RETRY_COUNT"},
    {11, "CALIBRATION_RETRY_COUNT"},
    {12, "POWER_CYCLE_COUNT"},
    {13, "SOFT_READ_ERROR_RATE"},
    {191, "G_SENSE_ERROR_RATE"},
    {192, "POWER_OFF_RETRACT_CYCLE"},
    {193, "LOAD_UNLOAD_CYCLE_COUNT"},
    {194, "TEMPERATURE"},
    {195, "HARDWARE_ECC_RECOVERED"},
    {196, "REALLOCATION_EVENTS_COUNT"},
    {197, "CURRENT_PENDING_SECTOR_COUNT"},
    {198, "UNCORRECTABLE_SECTOR_COUNT"},
    {199, "ULTRADMA_CRC_ERROR_RATE"},
    {200, "WRITE_ERROR_RATE"},
    {202, "TA_Increase_Count"},
    {220, "DISK_SHIFT"},
    {221, "G_SENSE_ERROR_RATEII"},
    {222, "LOADED_HOURS"},
    {223, "LOAD_UNLOAD_RETRY_COUNT"},
    {224, "LOAD_FRICTION"},
    {225, "LOAD_UNLOAD_CYCLE_COUNTII"},
    {226, "LOAD_IN_TIME"},
    {227, "TORQUE_AMPLIFICATION_COUNT"},
    {228, "POWER_OFF_RETRACT_COUNT"},
    {230, "GMR_HEAD_AMPLITUDE"},
    {231, "TEMPERATUREII"},
    {250, "READ_ERROR_RETRY_RATE"},
}};

}  // namespace

std::optional<std::string_view> attributeName(uint8_t id) {
    // A linear scan over the 37 entries, whose IDs are all distinct, so the result does not depend
    // on which match comes first.
    for (const auto& [known, name] : kAttributeNames) {
        if (known == id) return name;
    }
    return std::nullopt;
}

}  // namespace sectorama
