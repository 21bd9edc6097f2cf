// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual machine's NVMe disk: it answers Identify Controller with the texts machine.ini gives
// it and Get Log Page 02h with its recorded SMART / Health Information page.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/nvme_transport.h"
#include "platform/virtual/machine_config.h"

namespace sectorama {

struct NvmeDiskReplies {
    std::vector<uint8_t> identify;                   // 4096 bytes
    std::array<uint8_t, kNvmeSmartLogBytes> page{};  // the recorded log page
};

// Identify Controller with the serial number at byte 4, the model number at 24 and the firmware
// revision at 64, each padded with blanks (and cut to its field).
std::vector<uint8_t> identifyControllerBytes(const std::string& model, const std::string& serial,
                                             const std::string& firmware);

// Reads the disk's page (which must be exactly 512 bytes) and gives texts missing from its nvme
// key the disk's: its model, "VNVME" and its number, "1.0". nullopt, with `error` saying why, when
// the page cannot be used.
std::optional<NvmeDiskReplies> loadNvmeDisk(const DiskConfig& disk, std::string& error);

std::unique_ptr<NvmeTransport> openVirtualNvme(NvmeDiskReplies replies);

}  // namespace sectorama
