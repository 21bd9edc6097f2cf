// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/nvme_evaluation.h"

#include <array>
#include <cstdio>

namespace sectorama {

namespace {

// Turns a decoded NVMe health log into a verdict and into named display rows. judgeNvmeHealth
// collects one plain-language reason per problem: first the available spare, then each warning bit
// in the table below, then any reserved bits. It raises the notification as it goes and joins the
// reasons into one message. nvmeFields emits the page's fields in the fixed order of kFieldNames,
// then each nonzero temperature sensor, and nvmeFieldName maps a key back to its shown name using
// the same tables.
struct WarningBit {
    uint8_t bit;
    bool critical;
    std::string_view reason;
};

// The spare's bit is judged with the spare itself, below.
constexpr std::array<WarningBit, 5> kWarningBits{{
    {kNvmeTemperature, false, "a temperature is above or below its threshold"},
    {kNvmeReliabilityDegraded, true,
     "the NVM subsystem's reliability is degraded (media errors or an internal error)"},
    {kNvmeReadOnly, true, "the media are in read-only mode"},
    {kNvmeVolatileBackupFailed, true, "the volatile memory backup device has failed"},
    {kNvmePersistentMemoryReadOnly, false, "the Persistent Memory Region is read-only"},
}};
// Mask of the bits judged as reserved; any of them set adds a reason and at least a Warning.
constexpr uint8_t kReservedBits = 0xC0;

std::string percent(uint8_t value) {
    return std::to_string(value) + "%";
}

// Sensor indexes are zero-based but keys and names are one-based: index 2 gives
// "temperature_sensor_3_kelvin" and "Temperature Sensor 3".
std::string sensorKey(std::size_t index) {
    return "temperature_sensor_" + std::to_string(index + 1) + "_kelvin";
}

std::string sensorName(std::size_t index) {
    return "Temperature Sensor " + std::to_string(index + 1);
}

struct FieldName {
    std::string_view key;
    std::string_view name;
};

// nvmeFields indexes this table by how many fields it has already added, so its entries must stay
// in exactly the order of the add calls there.
constexpr std::array<FieldName, 17> kFieldNames{{
    {"critical_warning", "Critical Warning"},
    {"temperature_kelvin", "Composite Temperature"},
    {"available_spare", "Available Spare"},
    {"available_spare_threshold", "Available Spare Threshold"},
    {"percentage_used", "Percentage Used"},
    {"data_units_read", "Data Units Read"},
    {"data_units_written", "Data Units Written"},
    {"host_read_commands", "Host Read Commands"},
    {"host_write_commands", "Host Write Commands"},
    {"controller_busy_time", "Controller Busy Time (minutes)"},
    {"power_cycles", "Power Cycles"},
    {"power_on_hours", "Power On Hours"},
    {"unsafe_shutdowns", "Unsafe Shutdowns"},
    {"media_errors", "Media and Data Integrity Errors"},
    {"error_log_entries", "Error Information Log Entries"},
    {"warning_temperature_time", "Warning Composite Temperature Time (minutes)"},
    {"critical_temperature_time", "Critical Composite Temperature Time (minutes)"},
}};

}  // namespace

std::string nvmeTemperatureText(uint16_t kelvin) {
    return std::to_string(kelvinToCelsius(kelvin)) + " \u00B0C";
}

NvmeVerdict judgeNvmeHealth(const NvmeHealth& health) {
    NvmeVerdict verdict;
    std::vector<std::string> reasons;
    // Critical always replaces the current level and Warning only replaces Ok, so the level cannot
    // drop: a Warning bit after a Critical spare leaves Critical.
    const auto raise = [&verdict](Notification to) {
        if (to == Notification::Critical || verdict.notification == Notification::Ok)
            verdict.notification = to;
    };
    // The measured spare is compared first; the drive's own spare bit is reported only when the
    // numbers do not already show the problem, so the spare is reported once.
    if (health.availableSpare < health.availableSpareThreshold) {
        reasons.push_back("the available spare (" + percent(health.availableSpare) +
                          ") is below its threshold (" + percent(health.availableSpareThreshold) +
                          ")");
        raise(Notification::Critical);
    } else if ((health.criticalWarning & kNvmeSpareBelowThreshold) != 0) {
        reasons.emplace_back("the drive reports its available spare below its threshold");
        raise(Notification::Critical);
    }
    for (const WarningBit& w : kWarningBits) {
        if ((health.criticalWarning & w.bit) == 0) continue;
        reasons.emplace_back(w.reason);
        raise(w.critical ? Notification::Critical : Notification::Warning);
    }
    if ((health.criticalWarning & kReservedBits) != 0) {
        char bits[8];
        // "0x%02X" of the masked byte needs four characters and the terminator, within the
        // eight-byte buffer.
        std::snprintf(bits, sizeof bits, "0x%02X", health.criticalWarning & kReservedBits);
        reasons.push_back("reserved warning bits " + std::string(bits) + " are set");
        raise(Notification::Warning);
    }
    if (reasons.empty()) {
        verdict.message = "Critical Warning: none; available spare " +
                          percent(health.availableSpare) + " (threshold " +
                          percent(health.availableSpareThreshold) + ").";
        return verdict;
    }
    verdict.message = "Critical Warning: ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        verdict.message += (i == 0 ? "" : "; ") + reasons[i];
    verdict.message += ".";
    return verdict;
}

std::vector<NvmeField> nvmeFields(const NvmeHealth& h) {
    char warning[8];
    std::snprintf(warning, sizeof warning, "0x%02X", h.criticalWarning);
    const Uint128 counters[] = {h.dataUnitsRead,     h.dataUnitsWritten,      h.hostReadCommands,
                                h.hostWriteCommands, h.controllerBusyMinutes, h.powerCycles,
                                h.powerOnHours,      h.unsafeShutdowns,       h.mediaErrors,
                                h.errorLogEntries};
    std::vector<NvmeField> fields;
    const auto add = [&fields](Uint128 number, std::string text, bool wide = false) {
        // Five leading fields, the ten counters and the two temperature-time fields make 17 calls,
        // matching the size of kFieldNames; sensors are pushed directly below and bypass the
        // table.
        const FieldName& n = kFieldNames[fields.size()];
        fields.push_back({std::string(n.key), std::string(n.name), number, std::move(text), wide});
    };
    add({h.criticalWarning, 0}, warning);
    add({h.temperatureKelvin, 0}, nvmeTemperatureText(h.temperatureKelvin));
    add({h.availableSpare, 0}, percent(h.availableSpare));
    add({h.availableSpareThreshold, 0}, percent(h.availableSpareThreshold));
    add({h.percentageUsed, 0}, percent(h.percentageUsed));
    for (const Uint128& counter : counters) add(counter, decimalText(counter), true);
    add({h.warningTemperatureMinutes, 0}, std::to_string(h.warningTemperatureMinutes));
    add({h.criticalTemperatureMinutes, 0}, std::to_string(h.criticalTemperatureMinutes));
    for (std::size_t i = 0; i < h.sensorKelvin.size(); ++i) {
        if (h.sensorKelvin[i] == 0) continue;
        fields.push_back({sensorKey(i),
                          sensorName(i),
                          {h.sensorKelvin[i], 0},
                          nvmeTemperatureText(h.sensorKelvin[i]),
                          false});
    }
    return fields;
}

std::string nvmeFieldName(std::string_view key) {
    for (const FieldName& n : kFieldNames) {
        if (n.key == key) return std::string(n.name);
    }
    // Sensor keys are checked for indexes 0 to 7 only, so keys 1 to 8 are named and any other key
    // gives an empty string.
    for (std::size_t i = 0; i < 8; ++i) {
        if (sensorKey(i) == key) return sensorName(i);
    }
    return {};
}

}  // namespace sectorama
