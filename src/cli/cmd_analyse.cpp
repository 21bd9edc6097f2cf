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

struct AnalyseArgs {
    std::string drive;
    std::optional<uint64_t> width;
};

std::optional<AnalyseArgs> parseArgs(const std::vector<std::string>& args, std::ostream& err) {
    AnalyseArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--width" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            uint64_t w = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), w);
            if (ec != std::errc() || end != text.data() + text.size() || w == 0) {
                err << "sectorama-cli analyse: --width needs a whole number of at least 1, not \""
                    << text << "\"\n";
                return std::nullopt;
            }
            parsed.width = w;
        } else if (parsed.drive.empty() && args[i].size() == 2 &&
                   std::isalpha(static_cast<unsigned char>(args[i][0])) && args[i][1] == ':') {
            parsed.drive = args[i];
        } else {
            err << "sectorama-cli analyse: unexpected \"" << args[i] << "\"\n";
            return std::nullopt;
        }
    }
    if (parsed.drive.empty()) {
        err << "usage: sectorama-cli analyse DRIVE [--json] [--width W]   (DRIVE like c:)\n";
        return std::nullopt;
    }
    return parsed;
}

// A field's decimal text as a JSON number (the locale's separator made a point); null when empty.
std::string jsonNumber(std::string text, const std::string& decimalPoint) {
    if (text.empty()) return "null";
    if (const auto at = text.find(decimalPoint); decimalPoint != "." && at != std::string::npos) {
        text.replace(at, decimalPoint.size(), ".");
    }
    return text;
}

struct Result {
    const MainState& state;
    const CreatePanelView& panel;
    const DetailRows& details;
    std::string drive;
    std::string decimalPoint;
};

void printJson(std::ostream& out, const Result& r) {
    const MainState& s = r.state;
    const std::pair<const char*, const std::string*> numbers[] = {
        {"bmpBufferSize", &s.Text1},
        {"clusters", &s.Text6},
        {"units", &s.Text2},
        {"bytesPerUnit", &s.Text3},
        {"lastUsedUnit", &s.Text4},
        {"calculatedClusterCount", &s.Text5},
        {"usedClusters", &s.Text8},
        {"lastFilledCluster", &s.Text7},
        {"sectorsComplete", &s.txtImCompl},
        {"sectorsTruncated", &s.txtImCutt}};
    out << "{";
    for (const auto& [key, value] : numbers)
        out << "\n  \"" << key << "\": " << jsonNumber(*value, r.decimalPoint) << ",";
    out << "\n  \"remark\": " << jsonString(r.panel.Text9)
        << ",\n  \"fsLabel\": " << jsonString(r.panel.FSlbl) << ",\n  \"details\": [";
    for (std::size_t i = 0; i < r.details.size(); ++i) {
        out << (i == 0 ? "\n    [" : ",\n    [") << jsonString(r.details[i].caption) << ", "
            << jsonString(r.details[i].value) << "]";
    }
    out << (r.details.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void printText(std::ostream& out, const Result& r) {
    const MainState& s = r.state;
    const std::pair<const char*, const std::string*> fields[] = {
        {"BMP Buffer Size", &s.Text1},
        {"No. Clusters", &s.Text6},
        {"Units", &s.Text2},
        {"Bytes per unit", &s.Text3},
        {"Last used unit", &s.Text4},
        {"Calculated cluster count", &s.Text5},
        {"Used clusters", &s.Text8},
        {"Last filled cluster", &s.Text7},
        {"Sect2Image complete", &s.txtImCompl},
        {"Sect2Image cutt-off", &s.txtImCutt}};
    for (const auto& [caption, value] : fields) out << caption << ": " << *value << '\n';
    out << "Remarks: " << r.panel.Text9 << '\n' << "File system: " << r.panel.FSlbl << '\n';
    out << r.panel.captions.Option1 << '\n' << r.panel.captions.Option2 << '\n';
    out << "File System Details drive " << r.drive << '\n';
    for (const DetailRow& row : r.details) out << "  " << row.caption << ": " << row.value << '\n';
}

}  // namespace

int runAnalyse(CommandContext& context, Platform* platform) {
    const auto args = parseArgs(context.args, context.err);
    if (!args) return kExitUsage;
    const bool diskette = args->drive == "a:" || args->drive == "A:";
    const uint64_t bufferBytes = platform->totalClusters(args->drive) / 8 + 17;
    if (args->width && !diskette && *args->width > bufferBytes) {
        context.err << "sectorama-cli analyse: --width must lie from 1 to " << bufferBytes
                    << ", the bitmap's byte count of " << args->drive << '\n';
        return kExitUsage;
    }
    MainState state;
    CreatePanelView panel;
    DetailRows details;
    panel.picImage.width = args->width.value_or(kMapColumns);
    const std::string decimalPoint = userNumericFormat().decimalPoint;
    TerminalMessages messages(context.err, false);
    AnalysisOutputs outputs{state, panel, details, decimalPoint};
    const bool ok = analyseVolume(*platform, messages, args->drive, outputs);
    const Result result{state, panel, details, args->drive, decimalPoint};
    if (context.json) {
        printJson(context.out, result);
    } else {
        printText(context.out, result);
    }
    return ok ? kExitOk : kExitFailure;
}

}  // namespace sectorama::cli
