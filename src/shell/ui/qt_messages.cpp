// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/qt_messages.h"

#include <QMessageBox>

namespace sectorama::ui {
namespace {

// MsgIcon::None, and any value outside the cases below, gives a box without an icon.
QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MsgAnswer QtMessages::show(const std::string& text, MsgIcon icon, const std::string& title,
                           MsgButtons buttons) {
    // Without a live, visible parent the box has no parent; the QPointer turns null when the
    // parent is destroyed.
    QWidget* parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
    QMessageBox box(parent);
    box.setObjectName("MessageBox");
    box.setIcon(boxIcon(icon));
    box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
    box.setTextFormat(Qt::PlainText);
    // Plain text, so that paths and names are never read as markup; CR LF becomes LF.
    box.setText(QString::fromStdString(text).replace("\r\n", "\n"));
    // Every choice except Ok gets Ok and Cancel with Escape on Cancel; Cancel is the default
    // button only for OkCancelDefaultCancel.
    const bool question = buttons != MsgButtons::Ok;
    box.setStandardButtons(question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(buttons == MsgButtons::OkCancelDefaultCancel ? QMessageBox::Cancel
                                                                      : QMessageBox::Ok);
    box.setEscapeButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    // Anything but Ok, including closing the box, answers Cancel.
    return box.exec() == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

}  // namespace sectorama::ui
