/*
 * Handles the disk copy panel whose fields are all text. A side's ">" fills that side's geometry,
 * total, size and frame caption as strings, then reruns the pair check. checkCopyPair compares the
 * totals parsed back from their text and the two list texts, sets Command27 and shows an error for
 * each failure. diskCopyNext requires both lists to be chosen, then lets the copy proceed directly
 * in safe mode, or asks the user with OK and Cancel.
 */
#include "diskcopy/copy_panel.h"

#include "device/disk_list.h"
#include "device/size_text.h"
#include "platform/common/device_path.h"
#include "transfer/text_count.h"

namespace sectorama {

namespace {

// The list accepts typing; text that is no disk number reads as a disk that does not exist.
int diskNumber(const std::string& text) {
    return parseDiskNumber(text).value_or(-1);
}

// With the list empty, only the warning is shown and the side's fields keep their old text.
void showValues(Platform& platform, Messages& messages, DiskCopyPanel& panel,
                const std::string& list, DiskValues& values) {
    if (list.empty()) {
        messages.show(kSelectDriveFirst, MsgIcon::Warning);
        return;
    }
    const int number = diskNumber(list);
    const DiskGeometry g = getGeometry(platform, number);
    values.cyl = std::to_string(g.cylinders);
    values.head = std::to_string(g.tracksPerCylinder);
    values.sect = std::to_string(g.sectorsPerTrack);
    // The copy takes this many sectors and the size check compares it: the disk's real capacity,
    // not the whole cylinders the geometry fields show.
    const int64_t total = diskTotalSectors(platform, number);
    // The total is stored as text and later parsed back by countFromText in checkCopyPair.
    values.tot = std::to_string(total);
    // Bytes come from the sector count times 512.
    values.size = sizeText(total * 512);
    values.frame = " disk geometry for \\\\.\\PhysicalDisk" + list + " ";
    checkCopyPair(panel, messages);
}

}  // namespace

void showSourceValues(Platform& platform, Messages& messages, DiskCopyPanel& panel) {
    showValues(platform, messages, panel, panel.Phsource, panel.source);
}

void showDestinationValues(Platform& platform, Messages& messages, DiskCopyPanel& panel) {
    showValues(platform, messages, panel, panel.Phdestination, panel.destination);
}

// The size check needs both total fields filled, and the same-disk check needs both lists chosen.
// If the sizes fail, Command27 stays false even when the disks differ.
void checkCopyPair(DiskCopyPanel& panel, Messages& messages) {
    bool sizeFailed = false;
    if (!panel.source.tot.empty() && !panel.destination.tot.empty()) {
        sizeFailed = countFromText(panel.source.tot) > countFromText(panel.destination.tot);
        panel.Command27 = !sizeFailed;
        if (sizeFailed) messages.show(kCopyTooLarge, MsgIcon::Error);
    }
    if (panel.Phsource.empty() || panel.Phdestination.empty()) return;
    // The list texts are compared as typed, so "01" and "1" count as different disks.
    if (panel.Phsource == panel.Phdestination) {
        messages.show(kCopySameDisk, MsgIcon::Error);
        panel.Command27 = false;
    } else {
        panel.Command27 = !sizeFailed;
    }
}

bool diskCopyNext(Platform& platform, Messages& messages, const DiskCopyPanel& panel) {
    if (panel.Phsource.empty() || panel.Phdestination.empty()) {
        messages.show(kSelectBothDisks, MsgIcon::Warning);
        return false;
    }
    // In safe mode no question is asked; otherwise only an OK answer returns true.
    if (platform.isSafeMode()) return true;
    return messages.show(kCopySafeModeWarning, MsgIcon::Warning, kWarningTitle,
                         MsgButtons::OkCancel) == MsgAnswer::Ok;
}

}  // namespace sectorama
