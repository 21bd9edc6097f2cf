#include "surface/queried_smart.h"

#include <chrono>

namespace sectorama {

QueriedSmart::QueriedSmart(Platform& platform, Messages& messages, int diskNumber,
                           std::function<void(const SmartStatus&)> shown)
    : platform_(platform), messages_(messages), diskNumber_(diskNumber), shown_(std::move(shown)) {}

SmartSnapshot QueriedSmart::querySmart() {
    const auto now =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    const SmartStatus status = querySmartStatus(platform_, messages_, diskNumber_, now);
    if (shown_) shown_(status);
    if (status.evaluation) {
        const AttributeEvaluation& e = *status.evaluation;
        if (e.reallocatedSectors) last_.reallocated = *e.reallocatedSectors;
        if (e.pendingSectors) last_.pending = *e.pendingSectors;
    }
    last_.totalSectors = status.totalSectors;
    return last_;
}

}  // namespace sectorama
