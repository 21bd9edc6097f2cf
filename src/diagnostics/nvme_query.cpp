// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/nvme_query.h"

#include <string>
#include <vector>

#include "device/device_paths.h"

namespace sectorama {

// Reads an NVMe drive's identity and, unless only the identity is asked for, its S.M.A.R.T./health
// log page, through admin commands on an NvmeTransport. Each buffer is decoded only when the
// transport reports a successful read, so a failed read leaves that part of the result
// default-constructed. The log page command carries the page length as 32-bit words less one in
// the upper 16 bits of the word beside the log page ID. nvmeQuery returns nullopt only when the
// drive cannot be opened.
NvmeAdminCommand nvmeIdentifyControllerCommand() {
    return {kNvmeAdminIdentify, 0, kNvmeIdentifyController, 0};
}

NvmeAdminCommand nvmeSmartLogCommand() {
    constexpr uint32_t kDwordsLessOne = kNvmeSmartLogBytes / 4 - 1;
    return {kNvmeAdminGetLogPage, kNvmeAllNamespaces, kDwordsLessOne << 16 | kNvmeLogSmartHealth,
            0};
}

NvmeQueryResult nvmeQueryOn(NvmeTransport& transport, NvmeQueryScope scope) {
    NvmeQueryResult result;
    std::vector<uint8_t> identify(kNvmeIdentifyBytes);
    if (transport.adminRead(nvmeIdentifyControllerCommand(), identify))
        result.identity = decodeNvmeIdentify(identify);
    if (scope == NvmeQueryScope::IdentityOnly) return result;
    std::vector<uint8_t> page(kNvmeSmartLogBytes);
    if (transport.adminRead(nvmeSmartLogCommand(), page))
        result.health = decodeNvmeHealth(page).health;
    return result;
}

std::optional<NvmeQueryResult> nvmeQuery(Platform& platform, int diskNumber, NvmeQueryScope scope) {
    NvmeOpenResult opened = platform.openNvme(diskPath(std::to_string(diskNumber)));
    if (!opened.ok()) return std::nullopt;
    return nvmeQueryOn(*opened.transport, scope);
}

}  // namespace sectorama
