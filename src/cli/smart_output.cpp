// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/smart_output.h"

#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "cli/json.h"
#include "diagnostics/smart_texts.h"

namespace sectorama::cli {

// "unvalidated" when a table failed its checksum, "none" when the query gave nothing to judge.
const char* notificationWord(const SmartStatus& status) {
    const std::optional<Notification> badge = status.badge();
    // Without a badge, an Unvalidated verdict gives "unvalidated" and every other verdict gives
    // "none".
    if (!badge) return status.verdict() == SmartVerdict::Unvalidated ? "unvalidated" : "none";
    switch (*badge) {
        case Notification::Ok:
            return "ok";
        case Notification::Warning:
            return "warning";
        case Notification::Critical:
            return "critical";
    }
    // Reached only if the badge holds a value outside the three handled enumerators, so the
    // function still returns a word.
    return "none";
}

// Bytes below 0x20 become \x and two lowercase hex digits, so a tab becomes "\x09" and a zero byte
// "\x00". Space, 0x7f and bytes above 0x7f, such as UTF-8 sequences, pass unchanged.
std::string visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            // The eight-byte buffer holds the four characters written plus the terminator.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

void printIdentity(std::ostream& out, const std::optional<DriveIdentity>& identity) {
    if (!identity) {
        out << "  (no identity)\n";
        return;
    }
    // Model, firmware and serial come from the drive and pass through visible; the geometry
    // numbers are printed as they are.
    out << "  Manufacturer: " << visible(identity->model)
        << "\n  Firmware:     " << visible(identity->firmware)
        << "\n  Ser.No.:      " << visible(identity->serialNumber)
        << "\n  Geometry:     " << identity->cylinders << " / " << identity->heads << " / "
        << identity->sectorsPerTrack << '\n';
}

void printAttributes(std::ostream& out, const AttributeEvaluation& evaluation) {
    // Element 0 of the columns is never printed. ID is right-aligned in 3, the name left-aligned
    // in 30, value, worst and threshold right-aligned in 6, 7 and 11, and the status left-aligned
    // in 11, with the warranty last and unpadded.
    const auto line = [&out](const std::array<std::string, 8>& c) {
        std::ostringstream text;
        text << "  " << std::setw(3) << c[1] << "  " << std::left << std::setw(30) << c[2]
             << std::right << std::setw(6) << c[3] << std::setw(7) << c[4] << std::setw(11) << c[5]
             << "  " << std::left << std::setw(11) << c[6] << c[7];
        std::string s = text.str();
        // Trailing blanks left by empty last columns are cut. If the line is all blanks,
        // find_last_not_of gives npos, npos + 1 wraps to 0 and the whole line is erased, leaving
        // an empty line.
        s.erase(s.find_last_not_of(' ') + 1);
        out << s << '\n';
    };
    out << '\n';
    // The header goes through the same lambda, so its titles line up with the rows below.
    line({"", "ID", "Attribute", "Value", "Worst", "Threshold", "Status", "Warranty"});
    for (const AttributeRow& row : evaluation.rows) line(attributeColumns(row));
}

}  // namespace

void printSmartStatus(std::ostream& out, const SmartStatus& status) {
    out << "Disk " << status.diskNumber << '\n';
    printIdentity(out, status.query.identify.identity);
    out << "  Sectors:      " << status.totalSectors << "\n  Size:         " << status.sizeText
        << '\n';
    // Without an evaluation, temperature, sector counts and the table are left out, leaving only
    // identity, size and the final notification line.
    if (const std::optional<AttributeEvaluation>& e = status.evaluation) {
        if (e->temperatureCelsius)
            out << "  Temperature:  " << temperatureText(*e->temperatureCelsius) << '\n';
        if (e->reallocatedSectors)
            out << "  Reallocated sectors: " << *e->reallocatedSectors << '\n';
        if (e->pendingSectors) out << "  Pending sectors:     " << *e->pendingSectors << '\n';
        printAttributes(out, *e);
    }
    // The last line pairs the script word with the message, such as "warning: ...".
    out << '\n' << notificationWord(status) << ": " << statusMessage(status) << '\n';
}

void printSmartStatusJson(std::ostream& out, const SmartStatus& status) {
    out << "{\n  \"identity\": ";
    if (const auto& id = status.query.identify.identity) {
        out << "{\"model\": " << jsonString(id->model)
            << ", \"serial\": " << jsonString(id->serialNumber)
            << ", \"firmware\": " << jsonString(id->firmware)
            << ", \"cylinders\": " << id->cylinders << ", \"heads\": " << id->heads
            << ", \"sectorsPerTrack\": " << id->sectorsPerTrack << "}";
    } else {
        out << "null";
    }
    out << ",\n  \"attributes\": [";
    const AttributeEvaluation none;
    // With no evaluation, the rows and the three trailing optional fields come from a
    // default-constructed AttributeEvaluation, so the key set is the same either way.
    const AttributeEvaluation& e = status.evaluation ? *status.evaluation : none;
    for (std::size_t i = 0; i < e.rows.size(); ++i) {
        const AttributeRow& row = e.rows[i];
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"id\": " << static_cast<int>(row.entry.id)
            << ", \"name\": " << jsonString(attributeNameText(row.entry.id))
            << ", \"value\": " << static_cast<int>(row.entry.value)
            << ", \"worst\": " << static_cast<int>(row.entry.worst)
            << ", \"threshold\": " << (row.threshold ? std::to_string(*row.threshold) : "null")
            << ", \"raw\": " << row.entry.raw
            << ", \"status\": " << jsonString(statusText(row.status))
            << ", \"warranty\": " << (row.warranty() ? "true" : "false") << "}";
    }
    // The empty-array case closes as "[]"; otherwise the closing bracket goes on its own indented
    // line, as in the other arrays.
    out << (e.rows.empty() ? "]" : "\n  ]")
        << ",\n  \"notification\": " << jsonString(notificationWord(status))
        << ",\n  \"message\": " << jsonString(statusMessage(status))
        << ",\n  \"temperature\": " << jsonOptional(e.temperatureCelsius)
        << ",\n  \"reallocated\": " << jsonOptional(e.reallocatedSectors)
        << ",\n  \"pending\": " << jsonOptional(e.pendingSectors)
        << ",\n  \"totalSectors\": " << status.totalSectors
        << ",\n  \"sizeText\": " << jsonString(status.sizeText) << "\n}\n";
}

}  // namespace sectorama::cli
