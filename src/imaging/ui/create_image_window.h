// The image creation window `CreateImage`: an operation window whose run copies the create
// panel's volume into the chosen image file.
#pragma once

#include "imaging/image_creation_plan.h"
#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class frmMain;

class CreateImage final : public OperationWindow {
    Q_OBJECT

  public:
    explicit CreateImage(frmMain& main);

    // The create panel stays usable during a run, and the run reads the kind and the option
    // again after the blocks: the plan it reads is brought up to date at every pump.
    void pump() override;

  protected:
    void runOperation() override;
    // Closing in any way, Exit included, clears the create panel.
    void closing() override;

  private:
    frmMain& main_;
    ImageCreationPlan plan_;
};

}  // namespace sectorama::ui
