// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/nvme_records.h"

#include "platform/nvme_transport.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

// Copies the field byte for byte, drops blanks and NULs from the end and then from the start, so "
// ABC \0\0" gives "ABC" and a field of padding alone gives an empty string.
std::string trimmedText(std::span<const uint8_t> field) {
    std::string text(field.begin(), field.end());
    const auto padding = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && padding(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && padding(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

std::optional<NvmeIdentity> decodeNvmeIdentify(std::span<const uint8_t> identify) {
    // Any length other than the whole structure is refused before the fixed subspans below could
    // run past the end.
    if (identify.size() != kNvmeIdentifyBytes) return std::nullopt;
    // The arguments follow the struct's order: the model from bytes 24-63, then the serial number
    // from bytes 4-20+3, then the firmware from bytes 64-71.
    return NvmeIdentity{trimmedText(identify.subspan(24, 40)), trimmedText(identify.subspan(4, 20)),
                        trimmedText(identify.subspan(64, 8))};
}

NvmeHealthDecode decodeNvmeHealth(std::span<const uint8_t> page) {
    if (page.size() != kNvmeSmartLogBytes) {
        return {std::nullopt, "the SMART / Health Information log page holds " +
                                  std::to_string(page.size()) + " bytes, not 512"};
    }
    NvmeHealth h;
    h.criticalWarning = le8(page, 0);
    // The composite temperature takes the two bytes at 1 and 2, so it starts on an odd offset.
    h.temperatureKelvin = le16(page, 1);
    h.availableSpare = le8(page, 3);
    h.availableSpareThreshold = le8(page, 4);
    h.percentageUsed = le8(page, 5);
    // The ten counters lie back to back in this order, 16 bytes each, so the array order must
    // match the page: the first is at byte 32 and the last at 176, ending at 192, where the
    // temperature minutes begin.
    Uint128* const counters[] = {
        &h.dataUnitsRead,         &h.dataUnitsWritten, &h.hostReadCommands, &h.hostWriteCommands,
        &h.controllerBusyMinutes, &h.powerCycles,      &h.powerOnHours,     &h.unsafeShutdowns,
        &h.mediaErrors,           &h.errorLogEntries};
    std::size_t at = 32;
    for (Uint128* counter : counters) {
        *counter = le128(page, at);
        at += 16;
    }
    h.warningTemperatureMinutes = le32(page, 192);
    h.criticalTemperatureMinutes = le32(page, 196);
    // Eight sensors of two bytes each, at bytes 200 to 215.
    for (std::size_t i = 0; i < h.sensorKelvin.size(); ++i)
        h.sensorKelvin[i] = le16(page, 200 + 2 * i);
    return {h, {}};
}

int kelvinToCelsius(uint16_t kelvin) {
    // For example, 300 K gives 27 and an unimplemented sensor's 0 gives -273.
    return static_cast<int>(kelvin) - 273;
}

}  // namespace sectorama
