// SPDX-License-Identifier: GPL-3.0-or-later
// The image creation window `CreateImage`: an operation window whose run copies the create
// panel's volume into the chosen image file.
#pragma once

#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class MainHost;
struct CreatePanel;

class CreateImage final : public OperationWindow {
    Q_OBJECT

  public:
    CreateImage(MainHost& main, const CreatePanel& panel);

  protected:
    // Takes the panel's plan when it starts and keeps it to its end: the panel stays usable
    // meanwhile, and only its kind is looked at again after the blocks (the boot sector copy).
    void runOperation() override;
    // Closing in any way, Exit included, clears the create panel.
    void closing() override;

  private:
    MainHost& main_;
    const CreatePanel& panel_;
};

}  // namespace sectorama::ui
