// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/device_args.h"

#include "cli/cli.h"
#include "device/device_paths.h"
#include "platform/common/ascii_case.h"
#include "platform/common/device_path.h"

namespace sectorama::cli {

// Two steps in order: text that does not parse as a disk number gives kExitUsage before the
// platform is asked anything; only a well-formed number is then identified, and a miss gives
// kExitFailure, so "x" and an absent "99" get different statuses.
std::optional<ArgumentProblem> diskArgumentProblem(Platform& platform, const std::string& text) {
    if (!parseDiskNumber(text))
        return ArgumentProblem{kExitUsage, "\"" + text +
                                               "\" is not a disk number (0, 1, ... as "
                                               "\"sectorama-cli disks\" lists them)"};
    if (!platform.identify(diskPath(text)))
        return ArgumentProblem{kExitFailure, "there is no disk " + text};
    return std::nullopt;
}

// A linear search of the platform's drive list, comparing names without regard to case; the first
// match is returned.
std::optional<std::string> driveEntry(Platform& platform, const std::string& drive) {
    for (const DriveEntry& d : platform.drives()) {
        if (equalsIgnoringCase(d.drive, drive)) return d.entry;
    }
    return std::nullopt;
}

}  // namespace sectorama::cli
