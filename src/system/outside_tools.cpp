// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/outside_tools.h"

#include "device/device_paths.h"
#include "platform/volume/sector_units.h"

namespace sectorama {

void runDefragmenter(Messages& messages) {
    messages.show(kNoDefragmenter, MsgIcon::Information);
}

// The count is clamped by substr, so a two-character entry such as "d:" comes back whole and an
// empty entry gives an empty argument.
std::string checkDiskDriveArgument(std::string_view driveText) {
    return std::string(driveText.substr(0, 3));
}

ProgramCommand checkDiskCommand(Platform& platform, std::string_view driveText) {
    ProgramCommand command{platform.shippedProgram(kCheckDiskScript),
                           {checkDiskDriveArgument(driveText)}};
    // Only the letter and colon, e.g. "c:" from "c: [SYSTEM]", name the volume for the device and
    // file-system lookups, while the script's own argument keeps the third character.
    const std::string_view drive = driveText.substr(0, 2);
    if (const std::optional<DeviceIdentity> device = platform.identify(volumePath(drive))) {
        command.args.push_back(device->device);
        const std::string fsName = platform.volumeFsName(drive);
        if (!fsName.empty()) command.args.push_back(fsName);
        // An offset of zero means the device is the volume itself, so no extent is passed;
        // otherwise the size is sectorCount sectors of kTransferSectorBytes each.
        if (device->offsetInDevice != 0) {
            command.args.insert(command.args.end(),
                                {"--offset", std::to_string(device->offsetInDevice), "--size",
                                 std::to_string(device->sectorCount * kTransferSectorBytes)});
        }
    }
    return command;
}

void runCheckDisk(Platform& platform, std::string_view driveText) {
    const ProgramCommand check = checkDiskCommand(platform, driveText);
    std::vector<std::string> inTerminal{"-e", check.program};
    inTerminal.insert(inTerminal.end(), check.args.begin(), check.args.end());
    // The direct start is tried only when the terminal could not be started, and its own result is
    // not looked at.
    if (!platform.startProgram(kTerminalProgram, inTerminal))
        platform.startProgram(check.program, check.args);
}

}  // namespace sectorama
