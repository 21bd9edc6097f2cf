// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/panel_widgets.h"

#include "shell/panel_catalog.h"
#include "shell/ui/banner_label.h"
#include "shell/ui/main_panels.h"

namespace sectorama::ui {

// The grey window colour with automatic fill makes the frame paint its own background instead of
// showing its parent's.
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                     const QString& tip) {
    auto* frame = placed<QGroupBox>(parent, name, geometry, tip);
    frame->setTitle(caption);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, kPanelGrey);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

QGroupBox* makePanelFrame(QWidget* area, Panel panel) {
    const PanelInfo* info = panelInfo(panel);
    // The frame's object name and caption come from the panel's catalogue entry; it sits at the
    // top left of the area and has the fixed panel size.
    return makeFrame(area, info->frameName, QString::fromUtf8(info->caption),
                     QRect(QPoint(0, 0), kPanelSize));
}

QLabel* makeCaption(QWidget* parent, const QString& text, QRect geometry) {
    // A null name leaves the caption without an object name, because placed skips setObjectName
    // for it.
    auto* label = placed<QLabel>(parent, nullptr, geometry);
    label->setText(text);
    return label;
}

QLabel* makeValue(QWidget* parent, const char* name, QRect geometry, const QString& tip) {
    auto* label = placed<QLabel>(parent, name, geometry, tip);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The indent keeps the value's text clear of the sunken border.
    label->setIndent(3);
    // Values are paths and names from outside: never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const QString& tip) {
    auto* button = placed<QPushButton>(parent, name, geometry, tip);
    button->setText(caption);
    return button;
}

QToolButton* makePictureButton(QWidget* parent, const char* name, Picture picture, QPoint at,
                               const QString& tip) {
    auto* button = placed<QToolButton>(parent, name, QRect(at, QSize(24, 24)), tip);
    button->setIcon(drawnIcon(picture));
    button->setIconSize(QSize(16, 16));
    return button;
}

QComboBox* makeComboList(QWidget* parent, const char* name, QRect geometry, const QString& tip) {
    auto* list = placed<QComboBox>(parent, name, geometry, tip);
    list->setEditable(true);
    // Text can be typed into the field, but pressing Enter does not add it to the list.
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

QLineEdit* makeText(QWidget* parent, const char* name, QRect geometry, const QString& tip,
                    bool readOnly) {
    auto* text = placed<QLineEdit>(parent, name, geometry, tip);
    text->setReadOnly(readOnly);
    return text;
}

BannerLabel* addPanelBanner(QGroupBox* panel) {
    auto* banner = new BannerLabel("Sectorama", panelBannerStyle(), panel);
    // Placed 8 pixels from the left and 6 above the bottom, by the banner's own height, so the
    // panel must already have its final height.
    banner->move(8, panel->height() - banner->height() - 6);
    return banner;
}

void appendKeepingText(QComboBox& list, const QString& entry) {
    const QString shown = list.currentText();
    // Adding to an empty list makes the new entry current, which would replace the text shown:
    // with "d:" typed into an empty list, adding "c:" would show "c:", so the index is cleared and
    // "d:" is put back.
    list.addItem(entry);
    if (list.currentText() != shown) {
        list.setCurrentIndex(-1);
        list.setEditText(shown);
    }
}

}  // namespace sectorama::ui
