// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/drive_list_box.h"

#include <QSignalBlocker>

namespace sectorama::ui {

void DriveListBox::refresh(Platform& platform) {
    // The old text is used both to keep the selection after the refill and to decide whether to
    // signal a change.
    const QString before = currentText();
    {
        // Blocks the signals from clear, addItem and setCurrentIndex, so listeners get at most the
        // single change signalled afterwards.
        const QSignalBlocker quiet(this);
        clear();
        for (const DriveEntry& drive : platform.drives())
            addItem(QString::fromStdString(drive.entry));
        const int kept = findText(before);
        // Falls back to the first drive, or to -1 when there are no drives.
        setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
    }
    // The change is decided by text, not by index, so a drive that only moved position in the list
    // is not signalled.
    if (currentText() != before) {
        emit currentIndexChanged(currentIndex());
        emit currentTextChanged(currentText());
    }
}

}  // namespace sectorama::ui
