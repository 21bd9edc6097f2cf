// SPDX-License-Identifier: GPL-3.0-or-later
// One S.M.A.R.T. query of a disk: open, check the interface, switch S.M.A.R.T. on, read the
// identity and both tables, close. Every step is a value; nothing is shown from here.
#pragma once

#include <optional>

#include "diagnostics/nvme_query.h"
#include "diagnostics/smart_records.h"
#include "platform/platform.h"

namespace sectorama {

// How far a query came. A disk that does not take S.M.A.R.T. commands (no ATA behind it) ends at
// NoVersion or NotEnabled, like a drive that refuses; one behind a USB bridge that passes no
// pass-through command at BridgePassesNothing.
enum class SmartQueryEnd { Complete, NotOpened, NoVersion, NotEnabled, BridgePassesNothing };

// What a read brought: the sector, nothing (the command failed), or a sector whose checksum is
// wrong and which is therefore not decoded.
enum class SmartRead { Ok, Failed, BadChecksum };

// A table, all empty unless read is Ok.
template <typename Table>
struct TableRead {
    Table table{};
    SmartRead read = SmartRead::Failed;
};

struct IdentifyRead {
    std::optional<DriveIdentity> identity;  // nullopt unless read is Ok
    SmartRead read = SmartRead::Failed;
};

struct SmartQueryResult {
    SmartQueryEnd end = SmartQueryEnd::NotOpened;
    OsError openError;  // NotOpened only
    IdentifyRead identify;
    TableRead<AttributeTable> attributes;
    TableRead<ThresholdTable> thresholds;
    // Set for an NVMe drive, which has no attribute tables: its identity is also in identify (the
    // geometry zero), so that it is shown, and its NVMe log named, as an ATA drive's.
    std::optional<NvmeQueryResult> nvme;
    bool complete() const { return end == SmartQueryEnd::Complete; }
};

// The steps, each asking the platform afresh whether it is of the NT family.
SmartOpenResult openSmart(Platform& platform, int diskNumber);
bool smartVersion(SmartTransport& transport);
bool smartEnable(Platform& platform, SmartTransport& transport, int diskNumber);
IdentifyRead smartIdentify(Platform& platform, SmartTransport& transport, int diskNumber);
TableRead<AttributeTable> smartReadData(Platform& platform, SmartTransport& transport,
                                        int diskNumber);
TableRead<ThresholdTable> smartReadThresholds(Platform& platform, SmartTransport& transport,
                                              int diskNumber);

// How much a query reads: everything, or only as far as the identity (to find a drive's
// attribute log without reading its tables).
enum class SmartQueryScope { Full, IdentityOnly };

// The sequence for disk n; the channel is closed on every path before it returns. A failed
// identify does not stop the query; a failed open, version or enable does. An NVMe disk is asked
// for its health log instead (where the system is of the NT family, as every system with NVMe is).
SmartQueryResult smartQuery(Platform& platform, int diskNumber,
                            SmartQueryScope scope = SmartQueryScope::Full);

}  // namespace sectorama
