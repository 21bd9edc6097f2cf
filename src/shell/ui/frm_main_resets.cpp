// SPDX-License-Identifier: GPL-3.0-or-later
// The panel resets, public so that the operation windows can clear the panel they came from.
#include "diagnostics/ui/diag_panel_handlers.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

void emptyList(QComboBox* list) {
    list->clear();
    list->clearEditText();
}

}  // namespace

void frmMain::clearcreate() {
    createPanel.FSlbl->clear();
    createPanel.analysis.kind.reset();
    createPanel.picImage->clear();
    createPanel.Text9->clear();
    createPanel.analysis.remark.clear();
    createPanel.Label11->clear();
}

void frmMain::clearrestimg() {
    restorePanel.drvDrive2->refresh(platform_);
    restorePanel.lblbewaar->clear();
    restorePanel.txtbewaar->clear();
    restorePanel.Label29->clear();
    restorePanel.fslblrest->clear();
    restorePanel.FSSizeImg->clear();
    restorePanel.Command24->setEnabled(false);
    // The list's drive stays chosen, with the volume it was resolved to.
    RestorePlan& plan = restorePanel.choice.plan;
    plan.destination.kind.reset();
    plan.destination.fileSystemSectors.reset();
    plan.image = {};
    restorePanel.choice.nextEnabled = false;
}

void frmMain::cleardsk2dsk() {
    DiskCopyPanel& d = diskCopyPanel;
    emptyList(d.Phsource);
    emptyList(d.Phdestination);
    for (QLineEdit* value : {d.txtscyl, d.txtshead, d.txtssect, d.txtstot, d.txtdcyl, d.txtdhead,
                             d.txtdsect, d.txtdtot}) {
        value->clear();
    }
    d.Label47->clear();
    d.Label48->clear();
    d.Command27->setEnabled(false);
    d.sourceFacts.reset();
    d.destinationFacts.reset();
}

void frmMain::clearmount() {
    clearMountPanel(mountPanel);
}

void frmMain::cleardiag() {
    DiagPanel& d = diagPanel;
    d.choose();  // an answer still awaited must not fill the emptied panel
    d.listsmart->viewport()->update();
    emptyList(d.phsmart);
    d.Option3->setChecked(true);
    d.Check1->setChecked(false);
    for (QLineEdit* value :
         {d.Text10, d.Text11, d.Text12, d.Text13, d.Text14, d.Text15, d.txtsmarttot})
        value->clear();
    d.lblRAW->clear();
    d.Lblsmartsize->clear();
    d.listsmart->clear();
    d.lblmessage->clear();
    d.lblbad->hide();
    d.lblwarn->hide();
    d.lblok->hide();
    d.SSTab1->setCurrentIndex(0);
    forgetDrive(d);
}

}  // namespace sectorama::ui
