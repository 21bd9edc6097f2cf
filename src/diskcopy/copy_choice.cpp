// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskcopy/copy_choice.h"

#include "device/device_paths.h"
#include "device/disk_list.h"
#include "device/size_text.h"
#include "platform/common/device_path.h"
#include "transfer/safe_mode_warning.h"

namespace sectorama {

namespace {

// The list accepts typing; text that is no disk number reads as a disk that does not exist.
int diskNumber(const std::string& text) {
    // parseDiskNumber decides what counts as a disk number; anything it rejects becomes −1.
    return parseDiskNumber(text).value_or(-1);
}

// With the side's list empty, only the warning is shown and the side is left unchanged. Otherwise
// the fetched facts replace the old ones, and the pair check runs over both sides.
void showValues(Platform& platform, Messages& messages, DiskCopyChoice& choice, CopySide& side) {
    if (side.number.empty()) {
        messages.show(kSelectDriveFirst, MsgIcon::Warning);
        return;
    }
    const int number = diskNumber(side.number);
    DiskFacts facts{side.number, getGeometry(platform, number), diskTotalSectors(platform, number),
                    platform.identify(diskPath(side.number))};
    side.total = facts.totalSectors;
    side.facts = std::move(facts);
    checkCopyPair(messages, choice);
}

}  // namespace

// The sector count is multiplied by 512 to give bytes before formatting.
std::string diskSizeText(const DiskFacts& facts) {
    return sizeText(facts.totalSectors * 512);
}

// The doubled backslashes in the literal produce the single backslashes of the \\.\PhysicalDiskN
// device path.
std::string geometryCaption(const std::string& number) {
    return " disk geometry for \\\\.\\PhysicalDisk" + number + " ";
}

void showSourceValues(Platform& platform, Messages& messages, DiskCopyChoice& choice) {
    showValues(platform, messages, choice, choice.source);
}

void showDestinationValues(Platform& platform, Messages& messages, DiskCopyChoice& choice) {
    showValues(platform, messages, choice, choice.destination);
}

// Source 1000 and destination 800 sectors fail the size check: the error is shown and nextEnabled
// is set false. It stays false even when the disks differ, because the else branch reuses
// sizeFailed.
void checkCopyPair(Messages& messages, DiskCopyChoice& choice) {
    bool sizeFailed = false;
    if (choice.source.total && choice.destination.total) {
        sizeFailed = *choice.source.total > *choice.destination.total;
        choice.nextEnabled = !sizeFailed;
        if (sizeFailed) messages.show(kCopyTooLarge, MsgIcon::Error);
    }
    // If either disk is unchosen, nextEnabled keeps whatever the size check set, or its earlier
    // value if the check did not run.
    if (choice.source.number.empty() || choice.destination.number.empty()) return;
    // The numbers as the lists show them: a disk typed as "01" is another text than "1".
    if (choice.source.number == choice.destination.number) {
        messages.show(kCopySameDisk, MsgIcon::Error);
        choice.nextEnabled = false;
    } else {
        choice.nextEnabled = !sizeFailed;
    }
}

// Once both disks are chosen, the safe-mode check or the user's confirmation decides.
bool diskCopyNext(Platform& platform, Messages& messages, const DiskCopyChoice& choice) {
    if (choice.source.number.empty() || choice.destination.number.empty()) {
        messages.show(kSelectBothDisks, MsgIcon::Warning);
        return false;
    }
    return safeModeOrConfirmed(platform, messages, kCopySafeModeWarning);
}

}  // namespace sectorama
