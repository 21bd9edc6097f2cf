// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ata_pass_through.h"

#include <algorithm>
#include <cerrno>

#include "platform/smart_transport.h"

namespace sectorama {

namespace {

struct KnownCommand {
    uint8_t command;
    uint8_t features;
    AtaCommand ata;
};

// The registers smartmontools sends (READ THRESHOLDS and ENABLE with LBA low 1), verified
// against libata; device 0 everywhere.
constexpr std::array<KnownCommand, 4> kKnownCommands{{
    {kAtaIdentifyDevice,
     0x00,
     {0x00, 1, 0, 0x00, 0x00, 0, kAtaIdentifyDevice, AtaProtocol::PioDataIn}},
    {kAtaSmart,
     kSmartReadData,
     {kSmartReadData, 1, 0, 0x4F, 0xC2, 0, kAtaSmart, AtaProtocol::PioDataIn}},
    {kAtaSmart,
     kSmartReadThresholds,
     {kSmartReadThresholds, 1, 1, 0x4F, 0xC2, 0, kAtaSmart, AtaProtocol::PioDataIn}},
    {kAtaSmart,
     kSmartEnableOperations,
     {kSmartEnableOperations, 0, 1, 0x4F, 0xC2, 0, kAtaSmart, AtaProtocol::NonData}},
}};

constexpr uint8_t kAtaOpcode16 = 0x85;
constexpr uint8_t kSenseKeyIllegalRequest = 0x05;
constexpr uint8_t kAtaStatusErr = 0x01;
constexpr uint8_t kAtaErrorAbort = 0x04;
constexpr uint32_t kSgInfoCheck = 0x1;
constexpr uint16_t kDriverTimeout = 0x06;
constexpr uint16_t kDriverSense = 0x08;

uint8_t byteAt(std::span<const uint8_t> bytes, std::size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

std::optional<AtaStatusReturn> ataDescriptor(std::span<const uint8_t> sense) {
    const std::size_t end =
        std::min<std::size_t>(sense.size(), 8 + static_cast<std::size_t>(byteAt(sense, 7)));
    for (std::size_t at = 8; at + 2 <= end;) {
        const uint8_t code = sense[at];
        const std::size_t length = 2 + static_cast<std::size_t>(sense[at + 1]);
        if (code == 0x09 && length >= 14 && at + 14 <= end) {
            const auto d = sense.subspan(at, 14);
            return AtaStatusReturn{d[3], d[5], d[7], d[9], d[11], d[12], d[13]};
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<AtaCommand> ataCommandOf(std::span<const uint8_t> commandBlock) {
    if (commandBlock.size() < kSmartCommandBlockBytes) return std::nullopt;
    for (const KnownCommand& known : kKnownCommands) {
        if (commandBlock[kBlockCommand] != known.command) continue;
        if (known.command == kAtaSmart && commandBlock[kBlockFeatures] != known.features) continue;
        return known.ata;
    }
    return std::nullopt;
}

std::array<uint8_t, 16> ata16Cdb(const AtaCommand& command) {
    std::array<uint8_t, 16> cdb{};
    cdb[0] = kAtaOpcode16;
    if (command.protocol == AtaProtocol::PioDataIn) {
        cdb[1] = 4 << 1;  // PIO data-in
        cdb[2] = 0x0E;    // T_DIR from the device, BYT_BLOK, length in the sector count
    } else {
        cdb[1] = 3 << 1;  // non-data
        cdb[2] = 0x0C;
    }
    cdb[4] = command.features;
    cdb[6] = command.count;
    cdb[8] = command.lbaLow;
    cdb[10] = command.lbaMid;
    cdb[12] = command.lbaHigh;
    cdb[13] = command.device;
    cdb[14] = command.command;
    return cdb;
}

std::optional<SenseData> parseSense(std::span<const uint8_t> sense) {
    if (sense.empty()) return std::nullopt;
    SenseData out;
    out.responseCode = sense[0] & 0x7F;
    if (out.responseCode == 0x72 || out.responseCode == 0x73) {
        if (sense.size() < 4) return std::nullopt;
        out.key = sense[1] & 0x0F;
        out.asc = sense[2];
        out.ascq = sense[3];
        out.ata = ataDescriptor(sense);
        return out;
    }
    if (out.responseCode == 0x70 || out.responseCode == 0x71) {
        if (sense.size() < 3) return std::nullopt;
        out.key = sense[2] & 0x0F;
        out.asc = byteAt(sense, 12);
        out.ascq = byteAt(sense, 13);
        return out;
    }
    return std::nullopt;
}

AtaResult judgeSgIo(const SgIoReply& reply, bool dataIn) {
    if (reply.ioctlError != 0) {
        const bool noPassThrough = reply.ioctlError == ENOTTY || reply.ioctlError == EINVAL;
        return {noPassThrough ? AtaOutcome::NotSupported : AtaOutcome::Failed, std::nullopt};
    }
    AtaResult result{AtaOutcome::Ok, parseSense(reply.sense)};
    if ((reply.info & kSgInfoCheck) != 0) {
        if (reply.hostStatus >= 1 && reply.hostStatus <= 3)
            return {AtaOutcome::Timeout, result.sense};
        if (reply.hostStatus != 0 && reply.hostStatus != 7)
            return {AtaOutcome::Failed, result.sense};
        const uint16_t driver = reply.driverStatus & 0x0F;
        if (driver == kDriverTimeout) return {AtaOutcome::Timeout, result.sense};
        if (driver != 0 && driver != kDriverSense) return {AtaOutcome::Failed, result.sense};
    }
    if (result.sense) {
        const SenseData& s = *result.sense;
        const bool aborted =
            s.ata && (s.ata->status & kAtaStatusErr) != 0 && (s.ata->error & kAtaErrorAbort) != 0;
        result.outcome = s.key == kSenseKeyIllegalRequest ? AtaOutcome::NotSupported
                         : aborted                        ? AtaOutcome::Refused
                                                          : AtaOutcome::Failed;
        return result;
    }
    if (reply.scsiStatus != 0 || !reply.sense.empty() || (dataIn && reply.residual != 0)) {
        result.outcome = AtaOutcome::Failed;
    }
    return result;
}

}  // namespace sectorama
