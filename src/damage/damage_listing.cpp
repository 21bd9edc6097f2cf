// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/damage_listing.h"

#include "damage/damage_text.h"

#include <set>
#include <sstream>
#include <utility>

namespace sectorama {
namespace {

std::string rangesText(const std::vector<ByteRange>& ranges) {
    std::string text;
    for (const ByteRange& r : ranges) {
        if (!text.empty()) text += ", ";
        text += std::to_string(r.begin) + "-" + std::to_string(r.end - 1);
    }
    return text;
}

// A cell as CSV writes it. A name from a damaged disk is outside input: one that a spreadsheet
// would take for a formula (=, +, -, @, a tab or a carriage return first) gets a leading quote.
std::string csvCell(const std::string& value) {
    std::string text = value;
    if (!text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos) {
        text.insert(text.begin(), '\'');
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// What of the entry is damaged; an NTFS entry is its MFT record.
std::string partText(const DamagedFile& file) {
    if (file.part == DamagedPart::Entry && file.mftRecord) return "MFT record";
    return damagedPartName(file.part);
}

}  // namespace

std::string volumePrefix(const std::string& volume) {
    if (volume.empty()) return volume;
    return volume + (volume.ends_with(':') ? " " : ": ");
}

std::vector<DamageRow> damageRows(const std::vector<VolumeDamage>& volumes) {
    std::vector<DamageRow> rows;
    for (const VolumeDamage& volume : volumes) {
        for (const DamagedFile& file : volume.report.files) {
            std::string offsets = rangesText(file.offsets);
            if (!file.note.empty())
                offsets = offsets.empty() ? file.note : offsets + "; " + file.note;
            rows.push_back({volume.volume, file.path, file.unreadableBytes, partText(file),
                            std::move(offsets)});
        }
    }
    return rows;
}

int64_t damagedEntryCount(const std::vector<VolumeDamage>& volumes) {
    int64_t count = 0;
    for (const VolumeDamage& volume : volumes) {
        std::set<std::string> paths;
        for (const DamagedFile& file : volume.report.files) paths.insert(file.path);
        count += static_cast<int64_t>(paths.size());
    }
    return count;
}

std::vector<std::string> damageRemarks(const std::vector<VolumeDamage>& volumes) {
    std::vector<std::string> lines;
    for (const VolumeDamage& volume : volumes) {
        const std::string prefix = volumePrefix(volume.volume);
        if (!volume.report.failure.empty()) lines.push_back(prefix + volume.report.failure);
        for (const StructureDamage& s : volume.report.structures) {
            lines.push_back(prefix + s.structure + ": " + std::to_string(s.unreadableBytes) +
                            " unreadable bytes. " + s.meaning);
        }
        for (const std::string& problem : volume.report.problems) {
            lines.push_back(prefix + problem);
        }
    }
    return lines;
}

std::string damageListingText(const std::vector<VolumeDamage>& volumes) {
    std::ostringstream text;
    text << "Damaged files: " << damagedEntryCount(volumes) << "\n";
    for (const DamageRow& row : damageRows(volumes)) {
        text << (row.volume.empty() ? "" : row.volume + "\t") << row.path << "\t"
             << row.unreadableBytes << " bytes\t" << row.damaged;
        if (!row.offsets.empty()) text << "\t" << row.offsets;
        text << "\n";
    }
    for (const std::string& line : damageRemarks(volumes)) text << line << "\n";
    return text.str();
}

std::string damageListingCsv(const std::vector<VolumeDamage>& volumes) {
    std::ostringstream csv;
    csv << "Volume,Path,Unreadable bytes,Damaged,Offsets\r\n";
    for (const DamageRow& row : damageRows(volumes)) {
        csv << csvCell(row.volume) << "," << csvCell(row.path) << "," << row.unreadableBytes << ","
            << csvCell(row.damaged) << "," << csvCell(row.offsets) << "\r\n";
    }
    return csv.str();
}

}  // namespace sectorama
