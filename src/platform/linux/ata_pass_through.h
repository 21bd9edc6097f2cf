// SPDX-License-Identifier: GPL-3.0-or-later
// ATA commands in SCSI ATA PASS-THROUGH(16) and (12) CDBs (SAT), and the judgement of what SG_IO
// brought back: the SCSI and host status, and the sense data in either format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sectorama {

enum class AtaProtocol { NonData, PioDataIn };

struct AtaCommand {
    uint8_t features = 0;
    uint8_t count = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;  // libata sets the drive bit itself
    uint8_t command = 0;
    AtaProtocol protocol = AtaProtocol::NonData;
    bool operator==(const AtaCommand&) const = default;
};

// The four commands the program sends, from a S.M.A.R.T. command block; nullopt for any other
// command, which is never passed to a disk.
std::optional<AtaCommand> ataCommandOf(std::span<const uint8_t> commandBlock);

// Data-in commands move one 512-byte sector, counted in the sector count field; CK_COND is off.
std::array<uint8_t, 16> ata16Cdb(const AtaCommand& command);
// The same registers in ATA PASS-THROUGH(12) (0xA1), which some USB bridges take instead. 0xA1 is
// also the MMC BLANK command, so it goes to disks only, never to an optical drive.
std::array<uint8_t, 12> ata12Cdb(const AtaCommand& command);

enum class PassThroughForm { Ata16, Ata12 };
// The CDB of either form.
std::vector<uint8_t> passThroughCdb(PassThroughForm form, const AtaCommand& command);
// The command a CDB of either form carries, as a SAT device reads it; nullopt for any other CDB.
std::optional<AtaCommand> ataCommandOfCdb(std::span<const uint8_t> cdb);

// The registers of an ATA Status Return descriptor (descriptor sense, code 0x09).
struct AtaStatusReturn {
    uint8_t error = 0;
    uint8_t count = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t status = 0;
};

struct SenseData {
    uint8_t responseCode = 0;  // 0x70/0x71 fixed, 0x72/0x73 descriptor format
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    // Only from descriptor sense: kernels before mid-2024 wrote the registers of fixed-format
    // sense at the wrong offsets, so there only key, ASC and ASCQ are trusted.
    std::optional<AtaStatusReturn> ata;
};

// nullopt when the bytes are no sense data of either format.
std::optional<SenseData> parseSense(std::span<const uint8_t> sense);

// What came back from one SG_IO call.
struct SgIoReply {
    int ioctlError = 0;  // errno of a failed ioctl, else 0
    uint32_t info = 0;
    uint16_t hostStatus = 0;
    uint16_t driverStatus = 0;
    uint8_t scsiStatus = 0;
    std::span<const uint8_t> sense;  // the sb_len_wr bytes written
    int residual = 0;
};

enum class AtaOutcome {
    Ok,
    NotSupported,  // the device does not translate ATA commands (ILLEGAL REQUEST, or no SG_IO)
    Refused,       // the drive aborted the command (ERR with ABRT)
    Timeout,
    Failed,
};

struct AtaResult {
    AtaOutcome outcome = AtaOutcome::Failed;
    std::optional<SenseData> sense;
};

// CK_COND is off for every command the program sends: any sense data means failure.
AtaResult judgeSgIo(const SgIoReply& reply, bool dataIn);

}  // namespace sectorama
