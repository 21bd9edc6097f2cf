// SPDX-License-Identifier: GPL-3.0-or-later
// Panel switching: the shows, the Back buttons and the ring, each run as its list of steps.
#include "device/disk_list.h"
#include "fsanalysis/ui/create_panel_analysis.h"
#include "shell/panel_catalog.h"
#include "shell/panel_ring.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {

void frmMain::showPanel(Panel panel) {
    runSteps(showSteps(panel), panel);
}

void frmMain::showDiagnostics() {
    runSteps(taskListDiagnosticsSteps(), Panel::Diagnostics);
}

void frmMain::backFrom(Panel panel) {
    runSteps(backSteps(panel), Panel::Home);
}

void frmMain::moveForward() {
    // ringForward yields None when no panel is visible, and in that case nothing is shown.
    const Panel next = ringForward(visiblePanel());
    if (next != Panel::None) showPanel(next);
}

void frmMain::moveBack() {
    const Panel previous = ringBack(visiblePanel());
    if (previous != Panel::None) showPanel(previous);
}

// Steps run in list order. Only ShowPanel and SetTitle use target, so runStep's single reset step
// runs the same with Panel::None.
bool frmMain::runSteps(std::span<const NavStep> steps, Panel target) {
    for (NavStep step : steps) {
        switch (step) {
            case NavStep::ShowPanel:
                showOnly(target);
                break;
            case NavStep::SetTitle:
                setWindowTitle(QString::fromUtf8(panelInfo(target)->windowTitle));
                break;
            case NavStep::ClearCreate:
                clearcreate();
                break;
            case NavStep::ClearMount:
                clearmount();
                break;
            case NavStep::ClearRestImg:
                clearrestimg();
                break;
            case NavStep::ClearDsk2Dsk:
                cleardsk2dsk();
                break;
            case NavStep::ClearDiag:
                cleardiag();
                break;
            case NavStep::ListDisks:
                // A failed disk list has already ended the program; the remaining steps are
                // skipped and the caller learns of it through false.
                if (!listDisks()) return false;
                break;
            case NavStep::BuildTaskList:
                // Its outcome is not checked: the build stops itself when the program ends or the
                // window closes.
                buildTaskList();
                break;
            case NavStep::AnalyseCreateDrive:
                analyseChosenDrive(*this, createPanel);
                break;
        }
    }
    return true;
}

bool frmMain::listDisks() {
    // Each disk number goes to the source and destination lists of the disk copy panel and to the
    // diagnostics disk list.
    const auto append = [this](const std::string& number) {
        const QString entry = QString::fromStdString(number);
        appendKeepingText(*diskCopyPanel.Phsource, entry);
        appendKeepingText(*diskCopyPanel.Phdestination, entry);
        appendKeepingText(*diagPanel.phsmart, entry);
    };
    if (sectorama::listDisks(platform_, messages_, append) == EnumerationOutcome::Complete)
        return true;
    // Any outcome other than Complete ends the program with the default exit code 1; the message
    // was already shown during enumeration.
    endProgram();
    return false;
}

}  // namespace sectorama::ui
