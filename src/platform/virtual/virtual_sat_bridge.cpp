// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/virtual_sat_bridge.h"

#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/linux/ata_pass_through.h"
#include "platform/linux/sg_io_smart.h"

namespace sectorama {

namespace {

constexpr int kSgVersion = 30527;

// ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE: what a bridge answers to a CDB it does not pass.
constexpr std::array<uint8_t, 18> kInvalidOpcode{0x70, 0, 0x05, 0, 0, 0,    0,
                                                 10,   0, 0,    0, 0, 0x20, 0};
// ABORTED COMMAND with an ATA Status Return descriptor, ERR set and ABRT in the error register:
// the drive refused the command the bridge passed.
constexpr std::array<uint8_t, 22> kDriveAborted{0x72, 0x0B, 0, 0, 0, 0, 0, 14, 0x09, 12, 0,
                                                0x04, 0,    0, 0, 0, 0, 0, 0,  0,    0,  0x51};

// Ata16 passes only opcode 0x85 and Ata12Only only 0xA1, so a CDB in the other form is answered
// with kInvalidOpcode, and that refusal is what lets the channel fall back between forms.
bool passes(UsbBridge bridge, uint8_t opcode) {
    switch (bridge) {
        case UsbBridge::Ata16:
            return opcode == 0x85;
        case UsbBridge::Ata12Only:
            return opcode == 0xA1;
        case UsbBridge::PassesNothing:
            return false;
    }
    // Reached only if bridge holds a value outside the three enumerators; such a bridge passes
    // nothing.
    return false;
}

// The copy is cut to the caller's mx_sb_len, so with mx_sb_len 16 the 22-byte kDriveAborted writes
// 16 bytes and sb_len_wr is 16.
template <std::size_t N>
void giveSense(sg_io_hdr_t& header, const std::array<uint8_t, N>& sense) {
    const std::size_t n = std::min<std::size_t>(N, header.mx_sb_len);
    std::copy_n(sense.begin(), n, static_cast<uint8_t*>(header.sbp));
    header.sb_len_wr = static_cast<unsigned char>(n);
    header.status = 0x02;  // CHECK CONDITION
    header.driver_status = 0x08;
    header.info = 1;
}

// The drive's answer to one ATA command, as the recorded channel gives it.
bool driveAnswers(SmartTransport& drive, const AtaCommand& command, sg_io_hdr_t& header) {
    // Only the features and command bytes are filled; every other field of the block stays zero.
    std::array<uint8_t, kSmartCommandBlockBytes> block{};
    block[kBlockFeatures] = command.features;
    block[kBlockCommand] = command.command;
    std::array<uint8_t, kSmartDataReplyBytes> reply{};
    // A non-data command's result is the transport's answer alone; its reply bytes are dropped.
    if (command.protocol == AtaProtocol::NonData) return drive.sendCommand(block, reply);
    // A data command needs a caller buffer of exactly kSmartDataBytes; any other size becomes
    // kDriveAborted sense rather than a partial copy.
    if (header.dxferp == nullptr || header.dxfer_len != kSmartDataBytes) return false;
    if (!drive.receiveData(block, reply)) return false;
    // The reply's header bytes are skipped so the caller receives only the data sectors.
    std::copy_n(reply.begin() + kSmartReplyHeaderBytes, kSmartDataBytes,
                static_cast<uint8_t*>(header.dxferp));
    return true;
}

}  // namespace

std::unique_ptr<SmartTransport> openBridgedDisk(UsbBridge bridge,
                                                std::unique_ptr<SmartTransport> drive) {
    // Shared ownership lets the captured drive travel with copies of the lambda, which a
    // unique_ptr capture would make move-only.
    std::shared_ptr<SmartTransport> shared = std::move(drive);
    IoctlCall simulated = [bridge, shared](int, unsigned long request, void* argument) {
        if (request == SG_GET_VERSION_NUM) {
            *static_cast<int*>(argument) = kSgVersion;
            return 0;
        }
        if (request != SG_IO) return -ENOTTY;
        auto& header = *static_cast<sg_io_hdr_t*>(argument);
        // Every output field is reset, so a command the drive answers leaves no status from an
        // earlier call.
        header.sb_len_wr = 0;
        header.status = 0;
        header.host_status = 0;
        header.driver_status = 0;
        header.info = 0;
        header.resid = 0;
        const std::span<const uint8_t> cdb(header.cmdp, header.cmd_len);
        const std::optional<AtaCommand> command = ataCommandOfCdb(cdb);
        // The empty check comes first so cdb[0] is never read from an empty span.
        if (cdb.empty() || !passes(bridge, cdb[0]) || !command) {
            giveSense(header, kInvalidOpcode);
        } else if (!driveAnswers(*shared, *command, header)) {
            giveSense(header, kDriveAborted);
        }
        // The ioctl itself succeeds even when it refuses; the failure is carried only in the
        // header's status and sense.
        return 0;
    };
    return makeSgIoSmartTransport(UniqueFd(), std::move(simulated),
                                  {{PassThroughForm::Ata16, PassThroughForm::Ata12}, true});
}

}  // namespace sectorama
