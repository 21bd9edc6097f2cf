// SPDX-License-Identifier: GPL-3.0-or-later
// One NVMe health query of a disk: open the admin channel, read Identify Controller and the SMART
// / Health Information log page, close. A disk that is no NVMe device gives nullopt, and its
// S.M.A.R.T. query goes the ATA way.
#pragma once

#include <optional>

#include "diagnostics/nvme_records.h"
#include "platform/platform.h"

namespace sectorama {

// Identify with CNS 1 (the controller); namespace 0.
NvmeAdminCommand nvmeIdentifyControllerCommand();
// Get Log Page 02h for the whole controller (namespace FFFFFFFFh): the number of dwords less one
// in cdw10 bits 31:16 (NUMDL), the log identifier in bits 7:0.
NvmeAdminCommand nvmeSmartLogCommand();

struct NvmeQueryResult {
    std::optional<NvmeIdentity> identity;  // nullopt: Identify failed
    std::optional<NvmeHealth> health;      // nullopt: the log page could not be read
};

enum class NvmeQueryScope { Full, IdentityOnly };

NvmeQueryResult nvmeQueryOn(NvmeTransport& transport, NvmeQueryScope scope);

// nullopt when the platform opens no NVMe channel to the disk.
std::optional<NvmeQueryResult> nvmeQuery(Platform& platform, int diskNumber, NvmeQueryScope scope);

}  // namespace sectorama
