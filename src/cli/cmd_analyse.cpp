// SPDX-License-Identifier: GPL-3.0-or-later
// analyse DRIVE [--width W]: the create panel's cluster usage analysis of one volume.
#include <cctype>
#include <charconv>
#include <ostream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/json.h"
#include "cli/terminal_messages.h"
#include "fsanalysis/cluster_analysis.h"
#include "platform/numeric_format.h"

namespace sectorama::cli {

namespace {

// An absent width means the map uses kMapColumns.
struct AnalyseArgs {
    std::string drive;
    std::optional<uint64_t> width;
};

// Options may come in any order. The first token shaped like a letter and a colon becomes the
// drive; a second such token, or a --width with no value after it, is reported as unexpected.
std::optional<AnalyseArgs> parseArgs(CommandContext& context) {
    const std::vector<std::string>& args = context.args;
    AnalyseArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--width" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            uint64_t w = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), w);
            // from_chars rejects signs and overflow; the end check rejects trailing text such as
            // "12x", and the zero check rejects "0".
            if (ec != std::errc() || end != text.data() + text.size() || w == 0) {
                context.refuse(
                    "sectorama-cli analyse: --width needs a whole number of at least 1, not \"" +
                    text + "\"");
                return std::nullopt;
            }
            parsed.width = w;
        } else if (parsed.drive.empty() && args[i].size() == 2 &&
                   std::isalpha(static_cast<unsigned char>(args[i][0])) && args[i][1] == ':') {
            parsed.drive = args[i];
        } else {
            context.refuse("sectorama-cli analyse: unexpected \"" + args[i] + "\"");
            return std::nullopt;
        }
    }
    if (parsed.drive.empty()) {
        context.refuse("usage: sectorama-cli analyse DRIVE [--json] [--width W]   (DRIVE like c:)");
        return std::nullopt;
    }
    return parsed;
}

// One line of the analysis record: its caption, its JSON key and its value in decimal (nullopt
// when the analysis has not found it: shown empty, null in JSON).
struct RecordField {
    const char* caption;
    const char* key;
    std::optional<std::string> value;
};

// The member pointer picks which field is printed; when the analysis produced no usage at all, the
// result is nullopt.
std::optional<std::string> count(const std::optional<ClusterUsage>& usage,
                                 uint64_t ClusterUsage::*field) {
    if (!usage) return std::nullopt;
    return std::to_string((*usage).*field);
}

std::optional<std::string> count(const std::optional<ImageSizes>& sizes,
                                 int64_t ImageSizes::*field) {
    if (!sizes) return std::nullopt;
    return std::to_string((*sizes).*field);
}

// This order is the output order for both the text and the JSON forms.
std::vector<RecordField> recordFields(const VolumeAnalysis& a) {
    return {
        {"BMP Buffer Size", "bmpBufferSize", count(a.usage, &ClusterUsage::bitmapBytes)},
        {"No. Clusters", "clusters", count(a.usage, &ClusterUsage::clusters)},
        {"Units", "units", count(a.usage, &ClusterUsage::units)},
        {"Bytes per unit", "bytesPerUnit", count(a.usage, &ClusterUsage::bytesPerUnit)},
        {"Last used unit", "lastUsedUnit", count(a.usage, &ClusterUsage::lastUsedUnit)},
        {"Calculated cluster count", "calculatedClusterCount",
         count(a.usage, &ClusterUsage::calculatedClusters)},
        {"Used clusters", "usedClusters", count(a.usage, &ClusterUsage::usedClusters)},
        {"Last filled cluster", "lastFilledCluster",
         count(a.usage, &ClusterUsage::lastFilledCluster)},
        {"Sect2Image complete", "sectorsComplete", count(a.sizes, &ImageSizes::completeSectors)},
        {"Sect2Image cutt-off", "sectorsTruncated", count(a.sizes, &ImageSizes::truncatedSectors)},
    };
}

// For scripts: what the warning on stderr says, as numbers (0 when the map was read whole).
std::vector<RecordField> damageFields(const VolumeAnalysis& a) {
    const UnreadableMap map = a.mapDamage ? a.mapDamage->map : UnreadableMap{};
    return {
        {"Unreadable map sectors", "unreadableMapSectors", std::to_string(map.sectors)},
        {"Clusters counted as used", "clustersCountedUsed", std::to_string(map.clusters)},
    };
}

// Holds references to runAnalyse's locals, so it must not outlive them.
struct Result {
    const VolumeAnalysis& analysis;
    const DetailRows& details;
    std::string drive;
};

std::string label(const VolumeAnalysis& a) {
    return a.kind ? kindLabel(*a.kind) : "";
}

// Values are written unquoted because each one is a decimal string or null. Every field ends with
// a comma because remark always follows them.
void printJson(std::ostream& out, const Result& r) {
    out << "{";
    for (const RecordField& f : recordFields(r.analysis))
        out << "\n  \"" << f.key << "\": " << f.value.value_or("null") << ",";
    for (const RecordField& f : damageFields(r.analysis))
        out << "\n  \"" << f.key << "\": " << *f.value << ",";
    out << "\n  \"remark\": " << jsonString(r.analysis.remark)
        << ",\n  \"fsLabel\": " << jsonString(label(r.analysis)) << ",\n  \"details\": [";
    for (std::size_t i = 0; i < r.details.size(); ++i) {
        out << (i == 0 ? "\n    [" : ",\n    [") << jsonString(r.details[i].caption) << ", "
            << jsonString(r.details[i].value) << "]";
    }
    // With no details the array closes on the same line, e.g. "details": []; otherwise each pair
    // sits on its own line.
    out << (r.details.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// A value the analysis did not find prints as nothing after its colon.
void printText(std::ostream& out, const Result& r) {
    for (const RecordField& f : recordFields(r.analysis))
        out << f.caption << ": " << f.value.value_or("") << '\n';
    out << "Remarks: " << r.analysis.remark << '\n' << "File system: " << label(r.analysis) << '\n';
    // When the analysis set no captions, the defaults are printed.
    const ImageOptionCaptions captions = r.analysis.captions.value_or(ImageOptionCaptions{});
    out << captions.complete << '\n' << captions.truncated << '\n';
    out << "File System Details drive " << r.drive << '\n';
    for (const DetailRow& row : r.details) out << "  " << row.caption << ": " << row.value << '\n';
}

}  // namespace

int runAnalyse(CommandContext& context, Platform* platform) {
    const auto args = parseArgs(context);
    if (!args) return kExitUsage;
    // The bitmap's byte count is the upper bound for --width; a diskette drive skips this check.
    const uint64_t bufferBytes = bitmapBufferBytes(platform->totalClusters(args->drive));
    if (args->width && !isDisketteDrive(args->drive) && *args->width > bufferBytes) {
        context.refuse("sectorama-cli analyse: --width must lie from 1 to " +
                       std::to_string(bufferBytes) + ", the bitmap's byte count of " + args->drive);
        return kExitUsage;
    }
    VolumeAnalysis analysis;
    DetailRows details;
    // Set before analyseVolume runs, which fills the rest of the analysis.
    analysis.map.width = args->width.value_or(kMapColumns);
    TerminalMessages messages(context, false);
    const bool ok = analyseVolume(*platform, messages, args->drive, analysis, details,
                                  userNumericFormat().decimalPoint);
    // Output is printed even when the analysis fails, so a script still gets whatever fields were
    // found.
    const Result result{analysis, details, args->drive};
    if (context.json) {
        printJson(context.out, result);
    } else {
        printText(context.out, result);
    }
    // Failure is reported only after the output, with status 1.
    if (!ok) return kExitFailure;
    // Analysed, but with clusters counted as used that may be free: not the whole truth.
    return analysis.mapDamage ? kExitDataErrors : kExitOk;
}

}  // namespace sectorama::cli
