// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_options.h"

#include <array>
#include <string>

namespace sectorama {
namespace {

// The member pointer lets one loop fill whichever optional field the matched option selects.
struct OptionSlot {
    const char* name;
    std::optional<std::string> ProgramOptions::*field;
};

constexpr std::array<OptionSlot, 4> kOptions{{
    {"--machine", &ProgramOptions::machineDir},
    {"--screenshot", &ProgramOptions::screenshotFile},
    {"--show", &ProgramOptions::showName},
    {"--drive", &ProgramOptions::driveName},
}};

}  // namespace

// Scans in order and answers for whichever of --help, -h or --version comes first. Other
// arguments, unknown ones included, are ignored, so "--show --help" still prints the help text.
std::optional<std::string> programInformation(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h")
            return std::string(kProgramUsage) +
                   "\n\nHard-disk rescue below the file system: images, disk copies,\n"
                   "S.M.A.R.T. and surface tests.\n\n"
                   "  --machine DIR  work on the virtual machine in DIR, not this computer's "
                   "disks\n"
                   "  --help         show this and quit\n"
                   "  --version      show the version and quit\n\n"
                   "sectorama-cli does the same work on a terminal.\n";
        if (arg == "--version")
            return "sectorama " + std::to_string(SECTORAMA_VERSION_MAJOR) + "." +
                   std::to_string(SECTORAMA_VERSION_MINOR) + "." +
                   std::to_string(SECTORAMA_VERSION_PATCH) + "\n";
    }
    return std::nullopt;
}

ProgramOptions parseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    // Parsing stops at the first error; fields filled before it keep their values.
    for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        const std::string& arg = args[i];
        const OptionSlot* slot = nullptr;
        std::optional<std::string> value;
        for (const OptionSlot& candidate : kOptions) {
            const std::string name = candidate.name;
            if (arg == name) {
                slot = &candidate;
                // ++i consumes the value, so it is not parsed as an option. A bare "--drive" as
                // the last argument leaves value unset and gives "needs a value".
                if (i + 1 < args.size()) value = args[++i];
            } else if (arg.rfind(name + "=", 0) == 0) {
                slot = &candidate;
                value = arg.substr(name.size() + 1);
            }
            if (slot) break;
        }
        if (!slot) {
            options.error = "sectorama: unknown argument '" + arg + "'";
        } else if (!value || value->empty()) {
            options.error = std::string("sectorama: ") + slot->name + " needs a value";
        } else {
            // A repeated option overwrites the earlier one, so the last one given wins.
            options.*(slot->field) = *value;
        }
    }
    return options;
}

}  // namespace sectorama
