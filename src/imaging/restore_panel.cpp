/*
 * Checks whether a chosen image fits the chosen destination and handles the restore panel's "Next
 * >>". checkRestoreMatch sets Command24 from the two kinds and sizes, and restoreImageNext closes
 * the main volume handle before asking for confirmation outside safe mode.
 */
#include "imaging/restore_panel.h"

#include "transfer/text_count.h"

namespace sectorama {

void checkRestoreMatch(RestorePanel& panel, Messages& messages) {
    if (panel.fslblrest.empty() || panel.FSSizeImg.empty()) return;
    // When both kinds match but are none of FAT, FAT32 or NTFS, Command24 keeps whatever value it
    // had.
    if (panel.fslblrest != panel.lblbewaar) {
        panel.Command24 = false;
        messages.show(kNoFsMatch, MsgIcon::Error);
    } else if (panel.lblbewaar == "FAT32" || panel.lblbewaar == "FAT") {
        panel.Command24 = panel.FSSizeImg == panel.txtbewaar;
        if (!panel.Command24) messages.show(kDestinationNotEqual, MsgIcon::Error);
    } else if (panel.lblbewaar == "NTFS") {
        // NTFS sizes compare as counts, not as text. An image of "999" fits a destination of
        // "1000", although "999" sorts after "1000" as text.
        panel.Command24 = countFromText(panel.FSSizeImg) <= countFromText(panel.txtbewaar);
        if (!panel.Command24) messages.show(kDestinationNotEqualOrLarger, MsgIcon::Error);
    }
}

bool restoreImageNext(Platform& platform, Messages& messages, HandlePtr& mainVolumeHandle) {
    closeField(mainVolumeHandle);
    if (platform.isSafeMode()) return true;
    return messages.show(kRestoreSafeModeWarning, MsgIcon::Warning, kWarningTitle,
                         MsgButtons::OkCancel) == MsgAnswer::Ok;
}

}  // namespace sectorama
