// SPDX-License-Identifier: GPL-3.0-or-later
// The S.M.A.R.T. calls a disk answers, carried as byte buffers in the published layouts
// (SENDCMDINPARAMS in, SENDCMDOUTPARAMS out): the core builds the command blocks and decodes the
// replies, so the same code runs against a real disk and against recorded replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/types.h"

namespace sectorama {

// The command block: cBufferSize (u32), the eight IDEREGS bytes, bDriveNumber, then zeros.
inline constexpr std::size_t kSmartCommandBlockBytes = 32;
inline constexpr std::size_t kBlockFeatures = 4;
inline constexpr std::size_t kBlockSectorCount = 5;
inline constexpr std::size_t kBlockSectorNumber = 6;
inline constexpr std::size_t kBlockCylinderLow = 7;
inline constexpr std::size_t kBlockCylinderHigh = 8;
inline constexpr std::size_t kBlockDriveHead = 9;
inline constexpr std::size_t kBlockCommand = 10;
inline constexpr std::size_t kBlockDriveNumber = 12;

// The reply: cBufferSize and DRIVERSTATUS, then the sector the drive returned.
inline constexpr std::size_t kSmartReplyHeaderBytes = 16;
inline constexpr std::size_t kSmartDataBytes = 512;
inline constexpr std::size_t kSmartDataReplyBytes = kSmartReplyHeaderBytes + kSmartDataBytes;

// The ATA commands and S.M.A.R.T. subcommands (features) the program sends.
inline constexpr uint8_t kAtaIdentifyDevice = 0xEC;
inline constexpr uint8_t kAtaSmart = 0xB0;
inline constexpr uint8_t kSmartReadData = 0xD0;
inline constexpr uint8_t kSmartReadThresholds = 0xD1;
inline constexpr uint8_t kSmartEnableOperations = 0xD8;

// One open S.M.A.R.T. channel to a disk; destroying it closes the device.
class SmartTransport {
  public:
    virtual ~SmartTransport() = default;
    SmartTransport() = default;
    SmartTransport(const SmartTransport&) = delete;
    SmartTransport& operator=(const SmartTransport&) = delete;

    // SMART_GET_VERSION: true when the device takes S.M.A.R.T. commands at all.
    virtual bool version() = 0;
    // SMART_SEND_DRIVE_COMMAND, a command without data (ENABLE OPERATIONS): the 32-byte command
    // block in, the 16-byte status reply out. False when the device or the drive refused it.
    virtual bool sendCommand(std::span<const uint8_t> commandBlock, std::span<uint8_t> reply) = 0;
    // SMART_RCV_DRIVE_DATA (IDENTIFY DEVICE, READ DATA, READ THRESHOLDS): the 512 bytes the drive
    // returned land at reply byte 16, so reply needs 528 bytes. False when the command failed;
    // reply is then all zero.
    virtual bool receiveData(std::span<const uint8_t> commandBlock, std::span<uint8_t> reply) = 0;
    // True once the disk turned out to sit behind a USB bridge that passes no ATA pass-through
    // command in any form it was tried in: its drive may well keep S.M.A.R.T. data, but they
    // cannot be reached through this bridge.
    virtual bool bridgePassesNothing() const { return false; }
};

struct SmartOpenResult {
    std::unique_ptr<SmartTransport> transport;
    OsError error;
    bool ok() const { return transport != nullptr; }
};

}  // namespace sectorama
