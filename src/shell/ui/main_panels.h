// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the main window's home panel, by their names, and the size every panel has. The
// task panels live with their tasks' windows; the header brings the diagnostics panel's in, as the
// main window's callers reach it through this one.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "diagnostics/ui/diag_panel.h"

namespace sectorama::ui {

class BannerLabel;

inline constexpr QSize kPanelSize(492, 343);

struct HomePanel {
    QGroupBox* frameSelect;
    QFrame* Picture3;          // white ground of the task list
    QListWidget* dispatchlst;  // the task list, icon mode
    BannerLabel* banner;
    QLabel* Image2;  // S.M.A.R.T. compliance logo
};

HomePanel buildHomePanel(QWidget* area);

}  // namespace sectorama::ui
