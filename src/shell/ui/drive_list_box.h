// SPDX-License-Identifier: GPL-3.0-or-later
// The drive list of a panel: the platform's volumes, "c: [LABEL]" ...
#pragma once

#include <QComboBox>

#include "platform/platform.h"

namespace sectorama::ui {

class DriveListBox final : public QComboBox {
    Q_OBJECT

  public:
    explicit DriveListBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    // Re-reads the drives. The current drive stays when it is still there (no change is
    // signalled then); otherwise the first drive becomes current and the change is signalled.
    void refresh(Platform& platform);
};

}  // namespace sectorama::ui
