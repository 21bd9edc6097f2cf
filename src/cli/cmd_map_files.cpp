// SPDX-License-Identifier: GPL-3.0-or-later
// map files MAP (DRIVE | IMAGE | DISK --offset SECTORS): the files and folders of the volume that
// lie on what the rescue map marks as not rescued, as text or JSON.
#include <cctype>
#include <charconv>
#include <ostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/device_args.h"
#include "cli/json.h"
#include "damage/damage_text.h"
#include "damage/map_unreadable.h"
#include "damage/volume_sources.h"
#include "rescue/map_file.h"

namespace sectorama::cli {

namespace {

// The prefix is a plain C string; "kName + args->map" works because the right side is a
// std::string.
constexpr const char* kName = "sectorama-cli map files: ";
constexpr const char* kUsage =
    "usage: sectorama-cli map files MAP (DRIVE | IMAGE | DISK --offset SECTORS) [--json]";

// offsetSectors is set only by --offset, and its presence alone makes openTarget treat the target
// as a disk.
struct FilesArgs {
    std::string map;
    std::string target;
    std::optional<int64_t> offsetSectors;
};

// Only a letter followed by a colon counts: "E:" is a drive, while "E:\" and "EE:" are not.
bool isDrive(const std::string& text) {
    return text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// The exit status is passed back through `status`, and is set only when nullopt is returned.
std::optional<FilesArgs> parseArgs(CommandContext& context, int& status) {
    FilesArgs parsed;
    std::vector<std::string> plain;
    const std::vector<std::string>& args = context.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --offset with no word after it falls to the next branch and is refused as unexpected.
        // A repeated --offset replaces the earlier value.
        if (args[i] == "--offset" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            int64_t sectors = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), sectors);
            // The whole text must parse as decimal: "12k", "-1", "" and "+5" are all refused. The
            // accepted range is 0 to 2^54 sectors, both ends included.
            if (ec != std::errc() || end != text.data() + text.size() || sectors < 0 ||
                sectors > (int64_t{1} << 54)) {
                context.refuse(std::string(kName) +
                               "--offset needs a whole number of 512-byte sectors, not \"" + text +
                               "\"");
                status = kExitUsage;
                return std::nullopt;
            }
            parsed.offsetSectors = sectors;
        } else if (args[i].starts_with("--")) {
            context.refuse(std::string(kName) + "unexpected \"" + args[i] + "\"");
            status = kExitUsage;
            return std::nullopt;
        } else {
            plain.push_back(args[i]);
        }
    }
    // Exactly two plain words are needed, in order: the map, then the volume.
    if (plain.size() != 2) {
        context.refuse(kUsage);
        status = kExitUsage;
        return std::nullopt;
    }
    parsed.map = plain[0];
    parsed.target = plain[1];
    return parsed;
}

// The choice runs in order. With --offset the target is a disk. Otherwise a drive pattern is a
// drive, all digits is a usage error, and anything else is an image. For example, "1 --offset
// 2048" opens disk 1 at byte 1048576, while "1" alone is refused.
OpenedVolume openTarget(Platform& platform, const FilesArgs& args, int& status) {
    status = kExitFailure;
    if (args.offsetSectors) {
        if (const auto problem = diskArgumentProblem(platform, args.target)) {
            status = problem->status;
            // On a disk problem, the problem's own status replaces the kExitFailure default.
            return {nullptr, 0, problem->text};
        }
        return openDiskVolume(platform, args.target, *args.offsetSectors * 512);
    }
    if (isDrive(args.target)) {
        // An unknown drive keeps the kExitFailure status set at the top.
        if (!driveEntry(platform, args.target))
            return {nullptr, 0, "there is no drive " + args.target};
        return openDriveVolume(platform, args.target);
    }
    // The empty check keeps an empty target out of this branch, so it goes on to openImageVolume.
    if (!args.target.empty() && args.target.find_first_not_of("0123456789") == std::string::npos) {
        status = kExitUsage;
        return {nullptr, 0,
                "disk " + args.target +
                    " needs --offset SECTORS: where the volume starts on it, in 512-byte sectors"};
    }
    return openImageVolume(platform, args.target);
}

// Ranges become nested pairs, such as "[[0, 512], [4096, 8192]]"; a length above 1 means an
// earlier pair is already written.
std::string rangesJson(const std::vector<ByteRange>& ranges) {
    std::string json = "[";
    for (const ByteRange& r : ranges) {
        if (json.size() > 1) json += ", ";
        json += "[" + std::to_string(r.begin) + ", " + std::to_string(r.end) + "]";
    }
    return json + "]";
}

// The fallback after the switch is also "data".
const char* partKey(DamagedPart part) {
    switch (part) {
        case DamagedPart::Data:
            return "data";
        case DamagedPart::Entry:
            return "entry";
        case DamagedPart::FolderIndex:
            return "folderIndex";
    }
    return "data";
}

// The offset written is the one the opener returned, not the sector count that was typed. A
// missing file-system kind and a missing MFT record are written as null.
std::string reportJson(const FilesArgs& args, int64_t offset, const DamageReport& report,
                       int status) {
    std::ostringstream json;
    json << "{\"map\": " << jsonString(args.map) << ", \"volume\": " << jsonString(args.target)
         << ", \"offset\": " << offset
         << ", \"fileSystem\": " << (report.kind ? jsonString(kindLabel(*report.kind)) : "null")
         << ", \"files\": [";
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const DamagedFile& f = report.files[i];
        json << (i ? ", " : "") << "{\"path\": " << jsonString(f.path)
             << ", \"folder\": " << (f.folder ? "true" : "false") << ", \"part\": \""
             << partKey(f.part) << "\", \"unreadableBytes\": " << f.unreadableBytes
             << ", \"offsets\": " << rangesJson(f.offsets)
             << ", \"mftRecord\": " << (f.mftRecord ? std::to_string(*f.mftRecord) : "null")
             << ", \"note\": " << jsonString(f.note) << "}";
    }
    json << "], \"structures\": [";
    for (std::size_t i = 0; i < report.structures.size(); ++i) {
        const StructureDamage& s = report.structures[i];
        json << (i ? ", " : "") << "{\"structure\": " << jsonString(s.structure)
             << ", \"unreadableBytes\": " << s.unreadableBytes
             << ", \"meaning\": " << jsonString(s.meaning) << "}";
    }
    json << "], \"problems\": [";
    for (std::size_t i = 0; i < report.problems.size(); ++i)
        json << (i ? ", " : "") << jsonString(report.problems[i]);
    json << "], \"summary\": " << jsonString(damageSummary(report))
         << ", \"exitStatus\": " << status << "}";
    return json.str();
}

}  // namespace

// The map is read before the target is opened, so a bad map is reported even when the target is
// also wrong.
int runMapFiles(CommandContext& context, Platform* platform) {
    int status = kExitOk;
    const std::optional<FilesArgs> args = parseArgs(context, status);
    if (!args) return status;
    const MapParse parse = readRescueMapFile(*platform, args->map);
    if (!parse.map) {
        context.refuse(kName + args->map + ": " + parse.message());
        return kExitFailure;
    }
    const OpenedVolume opened = openTarget(*platform, *args, status);
    if (!opened.volume) {
        context.refuse(kName + opened.problem);
        return status;
    }
    // The map is read against the volume's byte offset and size; when no byte set comes back, the
    // map is refused with the problem.
    const VolumeUnreadable unreadable =
        unreadableOnVolume(*parse.map, opened.offset, opened.volume->size());
    if (!unreadable.bytes) {
        context.refuse(kName + args->map + ": " + unreadable.problem);
        return kExitFailure;
    }
    const DamageReport report = damagedFiles(*opened.volume, *unreadable.bytes);
    if (!report.failure.empty()) {
        context.refuse(kName + args->target + ": " + report.failure);
        return kExitFailure;
    }
    // Only damaged files raise the status to kExitDataErrors; structure damage alone still gives
    // kExitOk. The status is fixed before the JSON, so its exitStatus field matches the value
    // returned.
    status = report.files.empty() ? kExitOk : kExitDataErrors;
    if (context.json) {
        context.out << reportJson(*args, opened.offset, report, status) << '\n';
    } else {
        // The text form gives one line per report line, then the same summary that JSON puts in
        // "summary".
        for (const std::string& line : damageReportLines(report)) context.out << line << '\n';
        context.out << damageSummary(report) << '\n';
    }
    return status;
}

}  // namespace sectorama::cli
