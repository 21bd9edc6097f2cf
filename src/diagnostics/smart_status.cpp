// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_status.h"

#include <utility>

#include "device/disk_list.h"
#include "device/size_text.h"
#include "diagnostics/attribute_log.h"
#include "diagnostics/nvme_log.h"

namespace sectorama {

// The checks run in order: an unfinished query says nothing, an NVMe drive is judged only by
// whether its health log gave a verdict, and only then can either ATA table's failed checksum turn
// the answer into Unvalidated. A refused threshold table alone still leaves the attributes
// evaluated by judgeSmart, yet yields Unvalidated here.
SmartVerdict SmartStatus::verdict() const {
    if (!query.complete()) return SmartVerdict::NoData;
    if (query.nvme) return nvmeVerdict ? SmartVerdict::Evaluated : SmartVerdict::NoData;
    // A refused threshold table leaves rows to show but no way to tell a failing attribute.
    if (query.attributes.read == SmartRead::BadChecksum ||
        query.thresholds.read == SmartRead::BadChecksum)
        return SmartVerdict::Unvalidated;
    return SmartVerdict::Evaluated;
}

// An NVMe verdict is returned before verdict() is asked. An ATA drive earns its evaluation's badge
// only when verdict() is Evaluated, so a bad threshold checksum hides the badge even though rows
// exist.
std::optional<Notification> SmartStatus::badge() const {
    if (nvmeVerdict) return nvmeVerdict->notification;
    if (verdict() != SmartVerdict::Evaluated || !evaluation) return std::nullopt;
    return evaluation->notification;
}

SmartReading readSmart(Platform& platform, int diskNumber) {
    // The disk's real capacity: the geometry's whole cylinders would leave its last sectors out.
    return {smartQuery(platform, diskNumber), diskTotalSectors(platform, diskNumber)};
}

namespace {

// Without a health log page nothing is judged or logged; nvmeVerdict stays empty, which verdict()
// reports as NoData. The log line needs the drive's identity, so a drive without one is judged but
// leaves logged false.
void judgeNvme(Platform& platform, SmartStatus& status, std::chrono::sys_seconds now) {
    const std::optional<NvmeHealth>& health = status.query.nvme->health;
    if (!health) return;
    status.nvmeVerdict = judgeNvmeHealth(*health);
    if (status.query.identify.identity) {
        status.logged = appendNvmeLog(platform, platform.smartLogFolder(),
                                      *status.query.identify.identity, nvmeFields(*health), now);
    }
}

}  // namespace

// The query is moved in, so the reading is spent. The ATA branch needs a complete query and an
// attribute table that passed its checksum; the threshold table's checksum is not checked here.
SmartStatus judgeSmart(Platform& platform, Messages& messages, int diskNumber, SmartReading reading,
                       std::chrono::sys_seconds now) {
    SmartStatus status;
    status.diskNumber = diskNumber;
    status.query = std::move(reading.query);
    if (status.query.nvme) {
        judgeNvme(platform, status, now);
    } else if (status.query.complete() && status.query.attributes.read != SmartRead::BadChecksum) {
        // The remembered values are looked up by disk number, not by drive, so the history follows
        // whichever drive sits at that number.
        RegistryHistory history(platform, diskNumber);
        status.evaluation = evaluateAttributes(status.query.attributes.table,
                                               status.query.thresholds.table, history, messages);
        if (status.query.identify.identity) {
            status.logged = appendAttributeLog(platform, platform.smartLogFolder(),
                                               *status.query.identify.identity,
                                               status.query.attributes.table, now);
        }
    }
    // Set on every path, NVMe or not and whether or not the query came through.
    status.totalSectors = reading.totalSectors;
    // Bytes from 512-byte sectors: 1,953,525,168 sectors make 1,000,204,886,016 bytes; a disk that
    // cannot be opened gives 0.
    status.sizeText = sizeText(status.totalSectors * 512);
    return status;
}

// The cast truncates the sub-second part, so 12.9 s past a whole second is logged as 12 s.
std::chrono::sys_seconds smartQueryTime() {
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

// readSmart runs first and may block for each command's timeout before any judging starts.
SmartStatus querySmartStatus(Platform& platform, Messages& messages, int diskNumber,
                             std::chrono::sys_seconds now) {
    return judgeSmart(platform, messages, diskNumber, readSmart(platform, diskNumber), now);
}

}  // namespace sectorama
