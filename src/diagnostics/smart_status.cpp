#include "diagnostics/smart_status.h"

#include "device/disk_list.h"
#include "device/size_text.h"
#include "diagnostics/attribute_log.h"
#include "diagnostics/smart_texts.h"
#include "platform/common/device_path.h"

namespace sectorama {

SmartVerdict SmartStatus::verdict() const {
    if (!query.complete()) return SmartVerdict::NoData;
    // A refused threshold table leaves rows to show but no way to tell a failing attribute.
    if (query.attributes.read == SmartRead::BadChecksum ||
        query.thresholds.read == SmartRead::BadChecksum)
        return SmartVerdict::Unvalidated;
    return SmartVerdict::Evaluated;
}

std::optional<Notification> SmartStatus::badge() const {
    if (verdict() != SmartVerdict::Evaluated || !evaluation) return std::nullopt;
    return evaluation->notification;
}

SmartStatus querySmartStatus(Platform& platform, Messages& messages, int diskNumber,
                             std::chrono::sys_seconds now) {
    SmartStatus status;
    status.diskNumber = diskNumber;
    status.query = smartQuery(platform, diskNumber);
    if (status.query.complete() && status.query.attributes.read != SmartRead::BadChecksum) {
        RegistryHistory history(platform, diskNumber);
        status.evaluation = evaluateAttributes(status.query.attributes.table,
                                               status.query.thresholds.table, history, messages);
        if (status.query.identify.identity) {
            status.logged = appendAttributeLog(platform, platform.smartLogFolder(),
                                               *status.query.identify.identity,
                                               status.query.attributes.table, now);
        }
    }
    // The disk's real capacity: the geometry's whole cylinders would leave its last sectors out.
    status.totalSectors = diskTotalSectors(platform, diskNumber);
    status.sizeText = sizeText(status.totalSectors * 512);
    return status;
}

std::optional<SmartStatus> querySmartStatus(Platform& platform, Messages& messages,
                                            std::string_view diskText,
                                            std::chrono::sys_seconds now) {
    if (diskText.empty()) {
        messages.show(std::string(kSelectDiskFirst), MsgIcon::Warning);
        return std::nullopt;
    }
    return querySmartStatus(platform, messages, parseDiskNumber(diskText).value_or(-1), now);
}

}  // namespace sectorama
