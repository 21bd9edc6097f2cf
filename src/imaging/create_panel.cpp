/*
 * Panel-side checks for image creation. The file filter follows the chosen option, and a chosen
 * destination is kept only when checkImageDestination accepts it. The Next step needs both a
 * destination and a positive sector count before it closes the main volume handle. The count comes
 * from the state text that belongs to the chosen option.
 */
#include "imaging/create_panel.h"

#include <algorithm>

#include "imaging/image_destination.h"
#include "transfer/text_count.h"

namespace sectorama {

std::string imageFileFilter(const CreatePanel& panel) {
    // When both options are set, Option1 decides.
    if (panel.Option1) return kCompleteFilter;
    if (panel.Option2) return kTruncatedFilter;
    return {};
}

void chooseImageDestination(Platform& platform, Messages& messages, CreatePanel& panel,
                            std::string chosenPath) {
    panel.Label11 = std::move(chosenPath);
    if (panel.Label11.empty()) return;
    // A rejected path is cleared, so createImageNext later warns kSelectImageFirst.
    if (!checkImageDestination(platform, messages, panel.Label11)) panel.Label11.clear();
}

bool createImageNext(Messages& messages, const CreatePanel& panel, const MainState& state,
                     HandlePtr& mainVolumeHandle) {
    if (panel.Label11.empty()) {
        messages.show(kSelectImageFirst, MsgIcon::Warning);
        return false;
    }
    if (!imageHasSectors(messages, panel, state)) return false;
    // The main handle is closed only after both checks pass.
    closeField(mainVolumeHandle);
    return true;
}

bool imageHasSectors(Messages& messages, const CreatePanel& panel, const MainState& state) {
    if (sectorsToImage(panel, state) > 0) return true;
    messages.show(kNothingToImage, MsgIcon::Warning);
    return false;
}

int64_t sectorsToImage(const CreatePanel& panel, const MainState& state) {
    int64_t sectors = 0;
    if (panel.Option1) {
        sectors = countFromText(state.txtImCompl);
    } else if (panel.Option2) {
        sectors = countFromText(state.txtImCutt);
    }
    // Negative counts, and the case of neither option, give 0, which imageHasSectors refuses.
    return std::max<int64_t>(sectors, 0);
}

}  // namespace sectorama
