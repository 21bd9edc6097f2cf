// SPDX-License-Identifier: GPL-3.0-or-later
// Small builders for the controls of the main window's panels: each control gets its name as
// object name, its place in pixels, its tooltip.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QToolButton>

#include "shell/panel.h"
#include "shell/ui/drawn_icons.h"

namespace sectorama::ui {

class BannerLabel;

inline const QColor kPanelGrey(211, 211, 211);

template <typename W>
W* placed(QWidget* parent, const char* name, QRect geometry, const QString& tip = {}) {
    auto* widget = new W(parent);
    if (name != nullptr) widget->setObjectName(name);
    widget->setGeometry(geometry);
    if (!tip.isEmpty()) widget->setToolTip(tip);
    return widget;
}

// A panel of the main window: its frame, named and captioned from the panel catalogue, filling
// the panel area.
QGroupBox* makePanelFrame(QWidget* area, Panel panel);
// A frame with a caption inside a panel.
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                     const QString& tip = {});
// A plain caption that names the control beside it.
QLabel* makeCaption(QWidget* parent, const QString& text, QRect geometry);
// A label that shows a value: sunken, white-less, one line.
QLabel* makeValue(QWidget* parent, const char* name, QRect geometry, const QString& tip = {});
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                        const QString& tip = {});
// A 24 x 24 button that shows a drawn picture.
QToolButton* makePictureButton(QWidget* parent, const char* name, Picture picture, QPoint at,
                               const QString& tip = {});
// A drop-down list in which a value can also be typed.
QComboBox* makeComboList(QWidget* parent, const char* name, QRect geometry,
                         const QString& tip = {});
QLineEdit* makeText(QWidget* parent, const char* name, QRect geometry, const QString& tip = {},
                    bool readOnly = true);
// The product banner at the lower left of a task panel.
BannerLabel* addPanelBanner(QGroupBox* panel);

// Appends an entry to a drop-down list without changing the text it shows, as the system's
// lists do.
void appendKeepingText(QComboBox& list, const QString& entry);

}  // namespace sectorama::ui
