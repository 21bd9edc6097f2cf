// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image_creation_plan.h"

#include <algorithm>

#include "imaging/image_destination.h"

namespace sectorama {

std::string imageFileFilter(std::optional<ImageKind> kind) {
    if (!kind) return {};
    return *kind == ImageKind::Complete ? kCompleteFilter : kTruncatedFilter;
}

// A cancelled dialog's "" comes straight back without the destination check, so no refusal
// appears; a refused path also becomes "", which leaves imagePath empty and stops createImageNext.
std::string chooseImageDestination(Platform& platform, Messages& messages, std::string chosenPath) {
    if (chosenPath.empty() || checkImageDestination(platform, messages, chosenPath))
        return chosenPath;
    return {};
}

int64_t sectorsToImage(const ImageCreationPlan& plan) {
    if (!plan.kind || !plan.sizes) return 0;
    const int64_t sectors = *plan.kind == ImageKind::Complete ? plan.sizes->completeSectors
                                                              : plan.sizes->truncatedSectors;
    // A negative count from the analysis is clamped to 0, so imageHasSectors reports it as nothing
    // to image.
    return std::max<int64_t>(sectors, 0);
}

bool imageHasSectors(Messages& messages, const ImageCreationPlan& plan) {
    if (sectorsToImage(plan) > 0) return true;
    messages.show(kNothingToImage, MsgIcon::Warning);
    return false;
}

bool createImageNext(Messages& messages, const ImageCreationPlan& plan) {
    if (plan.imagePath.empty()) {
        messages.show(kSelectImageFirst, MsgIcon::Warning);
        return false;
    }
    // The path is checked first, so when there is neither a path nor any sectors, only
    // kSelectImageFirst is shown.
    return imageHasSectors(messages, plan);
}

std::optional<std::string> longerImageLine(const ImageCreationPlan& plan) {
    // Comparing the optional kind with Truncated is false when no kind is chosen, so that case
    // also gives nullopt.
    if (plan.kind != ImageKind::Truncated || !plan.sizes || !plan.mapDamage) return std::nullopt;
    return longerTruncatedImageLine(*plan.mapDamage, plan.fileSystem, plan.sizes->truncatedSectors);
}

bool appendsBootSectorCopy(const ImageCreationPlan& plan) {
    // An unset fileSystem or kind compares unequal, so either one missing gives false.
    return plan.fileSystem == VolumeKind::Ntfs && plan.kind == ImageKind::Complete;
}

}  // namespace sectorama
