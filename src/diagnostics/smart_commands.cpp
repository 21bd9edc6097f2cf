// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_commands.h"

namespace sectorama {

namespace {

// One command's register values; smartCommandBlock writes them into the block.
struct CommandRow {
    SmartCommand command;
    uint32_t bufferSize;  // cBufferSize: the data the command returns
    uint8_t features;
    uint8_t cylinderLow;
    uint8_t cylinderHigh;
    uint8_t ataCommand;
};

// Sector count and sector number are 1 for all four; the S.M.A.R.T. commands carry the
// signature 0x4F/0xC2 in the cylinder registers.
constexpr std::array<CommandRow, 4> kCommands{{
    {SmartCommand::Enable, 0, kSmartEnableOperations, 0x4F, 0xC2, kAtaSmart},
    {SmartCommand::Identify, kSmartDataBytes, 0x00, 0x00, 0x00, kAtaIdentifyDevice},
    {SmartCommand::ReadData, kSmartDataBytes, kSmartReadData, 0x4F, 0xC2, kAtaSmart},
    {SmartCommand::ReadThresholds, kSmartDataBytes, kSmartReadThresholds, 0x4F, 0xC2, kAtaSmart},
}};

// Looks the command up in the four rows; a value that matches no row falls back to the Enable row.
const CommandRow& rowOf(SmartCommand command) {
    for (const CommandRow& row : kCommands) {
        if (row.command == command) return row;
    }
    return kCommands.front();
}

}  // namespace

uint8_t driveHeadFor(SmartCommand command, int diskNumber, bool ntPlatform) {
    constexpr uint8_t kMaster = 0xA0;
    if (ntPlatform || command == SmartCommand::Enable) return kMaster;
    // Only bit 0 of the disk number counts: disk 3 gives 0xA0 | 0x10 = 0xB0, disk 2 gives 0xA0.
    return static_cast<uint8_t>(kMaster | ((diskNumber & 1) << 4));
}

SmartCommandBlock smartCommandBlock(SmartCommand command, int diskNumber, bool ntPlatform) {
    const CommandRow& row = rowOf(command);
    SmartCommandBlock block{};
    // The first four bytes hold the buffer size, low byte first; a size of 0x200 gives 00 02 00
    // 00, and Enable's 0 gives four zeros.
    for (std::size_t i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(row.bufferSize >> (8 * i));
    block[kBlockFeatures] = row.features;
    block[kBlockSectorCount] = 1;
    block[kBlockSectorNumber] = 1;
    block[kBlockCylinderLow] = row.cylinderLow;
    block[kBlockCylinderHigh] = row.cylinderHigh;
    block[kBlockDriveHead] = driveHeadFor(command, diskNumber, ntPlatform);
    block[kBlockCommand] = row.ataCommand;
    // Only the low 8 bits go in, so disk 260 is sent as drive number 4.
    block[kBlockDriveNumber] = static_cast<uint8_t>(diskNumber & 0xFF);
    return block;
}

}  // namespace sectorama
