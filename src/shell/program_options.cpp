#include "shell/program_options.h"

#include <array>

namespace sectorama {
namespace {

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

ProgramOptions parseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        const std::string& arg = args[i];
        const OptionSlot* slot = nullptr;
        std::optional<std::string> value;
        for (const OptionSlot& candidate : kOptions) {
            const std::string name = candidate.name;
            if (arg == name) {
                slot = &candidate;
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
            options.*(slot->field) = *value;
        }
    }
    return options;
}

}  // namespace sectorama
