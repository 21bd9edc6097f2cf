// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/damage_text.h"

#include <set>

namespace sectorama {

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "at 0-511, 4096-8191" (last byte inclusive).
std::string rangesText(const std::vector<ByteRange>& ranges) {
    std::string text;
    for (const ByteRange& r : ranges) {
        text += (text.empty() ? " at " : ", ") + std::to_string(r.begin) + "-" +
                std::to_string(r.end - 1);
    }
    return text;
}

std::string fileLine(const DamagedFile& f) {
    std::string line = f.path;
    if (f.folder && f.path != "/") line += "/";
    line += ": ";
    line += f.folder && f.part == DamagedPart::Data ? "folder entries" : damagedPartName(f.part);
    if (f.mftRecord) line += " (MFT record " + std::to_string(*f.mftRecord) + ")";
    if (f.unreadableBytes > 0 || f.offsets.empty())
        line += ", " + byteCountText(f.unreadableBytes) + " unreadable";
    if (f.part == DamagedPart::Data) {
        line += rangesText(f.offsets);
    } else if (!f.offsets.empty()) {
        line += " on the volume" + rangesText(f.offsets);
    }
    if (!f.note.empty()) line += "; " + f.note;
    return line;
}

}  // namespace

std::string byteCountText(int64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

const char* damagedPartName(DamagedPart part) {
    switch (part) {
        case DamagedPart::Data:
            return "data";
        case DamagedPart::Entry:
            return "directory entry";
        case DamagedPart::FolderIndex:
            return "folder index";
    }
    return "data";
}

std::vector<std::string> damageReportLines(const DamageReport& report) {
    std::vector<std::string> lines;
    for (const DamagedFile& f : report.files) lines.push_back(fileLine(f));
    for (const StructureDamage& s : report.structures)
        lines.push_back(s.structure + ": " + byteCountText(s.unreadableBytes) +
                        " unreadable: " + s.meaning);
    for (const std::string& p : report.problems) lines.push_back("problem: " + p);
    if (!report.failure.empty()) lines.push_back("No report: " + report.failure);
    return lines;
}

std::string damageSummary(const DamageReport& report) {
    if (!report.failure.empty()) return "No report: " + report.failure;
    std::set<std::string> files;
    std::set<std::string> folders;
    for (const DamagedFile& f : report.files) (f.folder ? folders : files).insert(f.path);
    std::string summary;
    if (files.empty() && folders.empty()) {
        summary = "No file or folder damaged";
    } else if (folders.empty()) {
        summary = counted(files.size(), "file", "files") + " damaged";
    } else if (files.empty()) {
        summary = counted(folders.size(), "folder", "folders") + " damaged";
    } else {
        summary = counted(files.size(), "file", "files") + " and " +
                  counted(folders.size(), "folder", "folders") + " damaged";
    }
    if (!report.structures.empty())
        summary +=
            ", " + counted(report.structures.size(), "other area", "other areas") + " unreadable";
    if (!report.problems.empty())
        summary += ", " + counted(report.problems.size(), "problem", "problems") + " found";
    return summary;
}

}  // namespace sectorama
