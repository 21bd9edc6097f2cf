// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ata_pass_through.h"

#include <algorithm>
#include <cerrno>

#include "platform/smart_transport.h"

namespace sectorama {

namespace {

// One row of the lookup table: the command and features bytes a S.M.A.R.T. command block must
// carry, and the registers sent when they match. Features is checked only for the SMART command.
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

// These are the two pass-through opcodes and the PROTOCOL values that sit in bits 1 to 4 of CDB
// byte 1, with the byte-2 flags that go with each value. ataCommandOfCdb accepts only these exact
// pairs.
constexpr uint8_t kAtaOpcode16 = 0x85;
constexpr uint8_t kAtaOpcode12 = 0xA1;
constexpr uint8_t kProtocolNonData = 3;
constexpr uint8_t kProtocolPioIn = 4;
constexpr uint8_t kFlagsNonData = 0x0C;
constexpr uint8_t kFlagsDataIn = 0x0E;
// judgeSgIo uses the sense key and the ATA ERR and ABRT bits to tell a command the device cannot
// translate from one the drive aborted.
constexpr uint8_t kSenseKeyIllegalRequest = 0x05;
constexpr uint8_t kAtaStatusErr = 0x01;
constexpr uint8_t kAtaErrorAbort = 0x04;
// These are masks for SG_IO's info and driver status. Only the low nibble of driver status is
// compared against these values.
constexpr uint32_t kSgInfoCheck = 0x1;
constexpr uint16_t kDriverTimeout = 0x06;
constexpr uint16_t kDriverSense = 0x08;

// A read past the end gives 0, so fixed sense shorter than 14 bytes still yields its key, with ASC
// and ASCQ as 0.
uint8_t byteAt(std::span<const uint8_t> bytes, std::size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

std::optional<AtaStatusReturn> ataDescriptor(std::span<const uint8_t> sense) {
    // Byte 7 is the additional sense length, so descriptors span from byte 8 to 8 + length,
    // clipped to the bytes actually written. A claimed length of 40 in a 20-byte buffer is scanned
    // only to byte 20.
    const std::size_t end =
        std::min<std::size_t>(sense.size(), 8 + static_cast<std::size_t>(byteAt(sense, 7)));
    for (std::size_t at = 8; at + 2 <= end;) {
        const uint8_t code = sense[at];
        // Each descriptor is its two header bytes plus its own length byte, and the walk steps by
        // that total. It stops once fewer than two bytes remain for a header.
        const std::size_t length = 2 + static_cast<std::size_t>(sense[at + 1]);
        // The ATA Status Return descriptor is 14 bytes long. One that is shorter, or that runs
        // past the end, is skipped rather than read in part.
        if (code == 0x09 && length >= 14 && at + 14 <= end) {
            const auto d = sense.subspan(at, 14);
            // Only the low byte of each two-byte register field is kept, together with the device
            // and status bytes.
            return AtaStatusReturn{d[3], d[5], d[7], d[9], d[11], d[12], d[13]};
        }
        at += length;
    }
    return std::nullopt;
}

// Bytes 1 and 2 of both forms.
void setProtocol(std::span<uint8_t> cdb, AtaProtocol protocol) {
    if (protocol == AtaProtocol::PioDataIn) {
        // PROTOCOL sits in bits 1 to 4, so PIO data-in (4) becomes 0x08 in byte 1.
        cdb[1] = kProtocolPioIn << 1;
        cdb[2] = kFlagsDataIn;  // T_DIR from the device, BYT_BLOK, length in the sector count
    } else {
        cdb[1] = kProtocolNonData << 1;
        cdb[2] = kFlagsNonData;
    }
}

// Where each form carries the registers: features, count, LBA low, mid, high, device, command.
using RegisterPlaces = std::array<std::size_t, 7>;
// These are the byte positions of each register in the order formCdb lists them. ataCommandOfCdb
// reads through the same tables, so a CDB built here parses back to the same registers.
constexpr RegisterPlaces kPlaces16{4, 6, 8, 10, 12, 13, 14};
constexpr RegisterPlaces kPlaces12{3, 4, 5, 6, 7, 8, 9};

template <std::size_t N>
std::array<uint8_t, N> formCdb(uint8_t opcode, const RegisterPlaces& places,
                               const AtaCommand& command) {
    // The array starts zero-filled, so every byte not set below, such as the control byte, stays
    // 0.
    std::array<uint8_t, N> cdb{};
    cdb[0] = opcode;
    setProtocol(cdb, command.protocol);
    const std::array<uint8_t, 7> registers{command.features, command.count,   command.lbaLow,
                                           command.lbaMid,   command.lbaHigh, command.device,
                                           command.command};
    // In PASS-THROUGH(16) the command byte lands at 14 and LBA low at 8; in the 12-byte form they
    // land at 9 and 5.
    for (std::size_t i = 0; i < registers.size(); ++i) cdb[places[i]] = registers[i];
    return cdb;
}

}  // namespace

std::optional<AtaCommand> ataCommandOf(std::span<const uint8_t> commandBlock) {
    // A block shorter than kSmartCommandBlockBytes is rejected before any field is indexed.
    if (commandBlock.size() < kSmartCommandBlockBytes) return std::nullopt;
    for (const KnownCommand& known : kKnownCommands) {
        if (commandBlock[kBlockCommand] != known.command) continue;
        // IDENTIFY DEVICE matches on its command byte alone. SMART also needs the features byte,
        // because one SMART opcode carries several subcommands. The first matching row wins.
        if (known.command == kAtaSmart && commandBlock[kBlockFeatures] != known.features) continue;
        return known.ata;
    }
    return std::nullopt;
}

std::array<uint8_t, 16> ata16Cdb(const AtaCommand& command) {
    return formCdb<16>(kAtaOpcode16, kPlaces16, command);
}

std::array<uint8_t, 12> ata12Cdb(const AtaCommand& command) {
    return formCdb<12>(kAtaOpcode12, kPlaces12, command);
}

// The fixed array is copied into a vector so that callers hold either length in one type.
std::vector<uint8_t> passThroughCdb(PassThroughForm form, const AtaCommand& command) {
    if (form == PassThroughForm::Ata12) {
        const std::array<uint8_t, 12> cdb = ata12Cdb(command);
        return {cdb.begin(), cdb.end()};
    }
    const std::array<uint8_t, 16> cdb = ata16Cdb(command);
    return {cdb.begin(), cdb.end()};
}

std::optional<AtaCommand> ataCommandOfCdb(std::span<const uint8_t> cdb) {
    // A form is recognised by its length and opcode together, so a 16-byte CDB that starts with
    // 0xA1 is refused.
    const bool is16 = cdb.size() == 16 && cdb[0] == kAtaOpcode16;
    const bool is12 = cdb.size() == 12 && cdb[0] == kAtaOpcode12;
    if (!is16 && !is12) return std::nullopt;
    const RegisterPlaces& at = is16 ? kPlaces16 : kPlaces12;
    AtaCommand command{cdb[at[0]], cdb[at[1]], cdb[at[2]], cdb[at[3]],
                       cdb[at[4]], cdb[at[5]], cdb[at[6]], AtaProtocol::NonData};
    // PROTOCOL is taken from bits 1 to 4 of byte 1; the other bits of that byte are ignored.
    const uint8_t protocol = static_cast<uint8_t>((cdb[1] >> 1) & 0x0F);
    // Only the exact protocol and flag pairs this file writes are accepted, so PIO data-in with
    // flags 0x0C gives nullopt. The protocol starts as NonData and changes only here.
    if (protocol == kProtocolPioIn && cdb[2] == kFlagsDataIn) {
        command.protocol = AtaProtocol::PioDataIn;
    } else if (protocol != kProtocolNonData || cdb[2] != kFlagsNonData) {
        return std::nullopt;
    }
    return command;
}

std::optional<SenseData> parseSense(std::span<const uint8_t> sense) {
    if (sense.empty()) return std::nullopt;
    SenseData out;
    // In fixed sense, bit 7 is the VALID bit, so it is masked off before the format is decided.
    out.responseCode = sense[0] & 0x7F;
    if (out.responseCode == 0x72 || out.responseCode == 0x73) {
        if (sense.size() < 4) return std::nullopt;
        out.key = sense[1] & 0x0F;
        out.asc = sense[2];
        out.ascq = sense[3];
        out.ata = ataDescriptor(sense);
        return out;
    }
    // Fixed format needs at least the key at byte 2. ASC and ASCQ at bytes 12 and 13 read as 0
    // when the buffer ends earlier, and no ATA registers are taken from this format.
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
    // ENOTTY or EINVAL means the node does not take SG_IO at all, so the result is NotSupported.
    // Any other errno is a plain failure.
    if (reply.ioctlError != 0) {
        const bool noPassThrough = reply.ioctlError == ENOTTY || reply.ioctlError == EINVAL;
        return {noPassThrough ? AtaOutcome::NotSupported : AtaOutcome::Failed, std::nullopt};
    }
    // Sense is parsed before any check so that every outcome below carries it.
    AtaResult result{AtaOutcome::Ok, parseSense(reply.sense)};
    if ((reply.info & kSgInfoCheck) != 0) {
        // Host status 1 to 3 counts as a timeout. Host status 0 or 7 goes on to the driver checks,
        // and any other value is a failure.
        if (reply.hostStatus >= 1 && reply.hostStatus <= 3)
            return {AtaOutcome::Timeout, result.sense};
        if (reply.hostStatus != 0 && reply.hostStatus != 7)
            return {AtaOutcome::Failed, result.sense};
        // A driver timeout gives Timeout. The sense verdict or 0 falls through to the sense
        // checks, and anything else fails.
        const uint16_t driver = reply.driverStatus & 0x0F;
        if (driver == kDriverTimeout) return {AtaOutcome::Timeout, result.sense};
        if (driver != 0 && driver != kDriverSense) return {AtaOutcome::Failed, result.sense};
    }
    // With CK_COND off, any parsed sense means the command did not succeed. The key is tested
    // first, so ILLEGAL REQUEST gives NotSupported even when ABRT is set. ERR together with ABRT
    // gives Refused, and anything else gives Failed.
    if (result.sense) {
        const SenseData& s = *result.sense;
        const bool aborted =
            s.ata && (s.ata->status & kAtaStatusErr) != 0 && (s.ata->error & kAtaErrorAbort) != 0;
        result.outcome = s.key == kSenseKeyIllegalRequest ? AtaOutcome::NotSupported
                         : aborted                        ? AtaOutcome::Refused
                                                          : AtaOutcome::Failed;
        return result;
    }
    // Without parsable sense, the command still fails on a nonzero SCSI status, on sense bytes
    // that did not parse, or on a data-in command that left bytes untransferred. Residual is
    // ignored for non-data commands.
    if (reply.scsiStatus != 0 || !reply.sense.empty() || (dataIn && reply.residual != 0)) {
        result.outcome = AtaOutcome::Failed;
    }
    return result;
}

}  // namespace sectorama
