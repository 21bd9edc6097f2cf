// SPDX-License-Identifier: GPL-3.0-or-later
// disks: one line per physical disk with its device and model; drives: the drive list with
// file-system names and devices.
#include <cctype>
#include <ostream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/json.h"
#include "cli/terminal_messages.h"
#include "device/device_paths.h"
#include "device/disk_list.h"
#include "device/size_text.h"
#include "fsanalysis/boot_sector_decoders.h"

namespace sectorama::cli {

namespace {

// Both lists take no arguments: anything after the word is told, not ignored.
bool noArguments(CommandContext& context, const std::string& command) {
    // Only the first extra argument is named in the refusal; the usage line then follows on
    // stderr.
    if (context.args.empty()) return true;
    context.refuse("sectorama-cli " + command + ": unexpected \"" + context.args.front() + "\"");
    context.err << "usage: sectorama-cli " << command << '\n';
    return false;
}

}  // namespace

int runDisks(CommandContext& context, Platform* platform) {
    if (!noArguments(context, "disks")) return kExitUsage;
    TerminalMessages messages(context, false);
    std::vector<int> numbers;
    // listDisks hands each disk number over as text, which is turned into an int. Only a Fatal
    // outcome stops the command; any other outcome goes on with the numbers collected so far.
    if (listDisks(*platform, messages, [&](const std::string& n) {
            numbers.push_back(std::stoi(n));
        }) == EnumerationOutcome::Fatal) {
        return kExitFailure;
    }
    // The JSON array is built by hand. Every object after the first is preceded by ",", and each
    // starts on its own indented line, so two disks give "[\n  {...},\n  {...}\n]" and none gives
    // "[]".
    if (context.json) context.out << "[";
    bool first = true;
    for (int n : numbers) {
        const DiskGeometry g = getGeometry(*platform, n);
        // The disk copy panel's total and size: the real capacity, not whole cylinders.
        const int64_t total = diskTotalSectors(*platform, n);
        // The size is the sector count times 512, whatever bytesPerSector says: 1000 sectors give
        // 512000 bytes.
        const std::string size = sizeText(total * 512);
        // When identify gives nothing, the device and model are empty. The text line then drops
        // the model together with its two-space separator, while JSON writes "".
        const std::optional<DeviceIdentity> device = platform->identify(diskPathUpper(n));
        const std::string node = device ? device->device : std::string();
        const std::string model = device ? device->model : std::string();
        if (context.json) {
            context.out << (first ? "" : ",") << "\n  {\"number\": " << n
                        << ", \"cylinders\": " << g.cylinders
                        << ", \"heads\": " << g.tracksPerCylinder
                        << ", \"sectorsPerTrack\": " << g.sectorsPerTrack
                        << ", \"bytesPerSector\": " << g.bytesPerSector
                        << ", \"totalSectors\": " << total << ", \"sizeText\": " << jsonString(size)
                        << ", \"device\": " << jsonString(node)
                        << ", \"model\": " << jsonString(model) << "}";
        } else {
            // In the text form the disk number comes first, then the geometry and the sizes, with
            // fields separated by two spaces.
            context.out << n << "  cylinders " << g.cylinders << "  heads " << g.tracksPerCylinder
                        << "  sectors/track " << g.sectorsPerTrack << "  total sectors " << total
                        << "  " << size << "  " << node << (model.empty() ? "" : "  " + model)
                        << '\n';
        }
        first = false;
    }
    if (context.json) context.out << (numbers.empty() ? "]\n" : "\n]\n");
    return kExitOk;
}

int runDrives(CommandContext& context, Platform* platform) {
    if (!noArguments(context, "drives")) return kExitUsage;
    // The drive list comes straight from the platform; no messages are shown, and an empty list
    // still succeeds.
    const auto drives = platform->drives();
    if (context.json) context.out << "[";
    bool first = true;
    for (const DriveEntry& d : drives) {
        const std::string fs = volumeFsName(*platform, d.drive);
        const std::optional<DeviceIdentity> device = platform->identify(volumePath(d.drive));
        const std::string node = device ? device->device : std::string();
        if (context.json) {
            context.out << (first ? "" : ",") << "\n  {\"drive\": " << jsonString(d.drive)
                        << ", \"entry\": " << jsonString(d.entry)
                        << ", \"fsName\": " << jsonString(fs)
                        << ", \"device\": " << jsonString(node) << "}";
        } else {
            // An empty file-system name shows as "-" in text but stays "" in JSON.
            context.out << d.entry << "  " << (fs.empty() ? "-" : fs) << "  " << node << '\n';
        }
        first = false;
    }
    if (context.json) context.out << (drives.empty() ? "]\n" : "\n]\n");
    return kExitOk;
}

}  // namespace sectorama::cli
