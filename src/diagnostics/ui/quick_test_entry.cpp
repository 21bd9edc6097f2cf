/*
 * Shows the diagnostics panel through the quick test's navigation steps, then checks Option3 and
 * opens the drive information page.
 */
#include "diagnostics/ui/quick_test_entry.h"

#include "shell/navigation_steps.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {

void openQuickTest(frmMain& main) {
    main.runSteps(quickTestSteps(), Panel::Diagnostics);
    DiagPanel& panel = main.diagPanel;
    panel.Option3->setChecked(true);
    panel.SSTab1->setCurrentIndex(kDriveInfoPage);
}

}  // namespace sectorama::ui
