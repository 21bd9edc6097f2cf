// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/restore_panel_handlers.h"

#include <QCoreApplication>

#include "device/device_paths.h"
#include "fsanalysis/ui/fs_details_window.h"
#include "imaging/image_creation_plan.h"
#include "imaging/ui/restore_image_window.h"
#include "imaging/ui/restore_panel.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/fields_first_messages.h"
#include "shell/ui/main_host.h"
#include "transfer/safe_mode_warning.h"

namespace sectorama::ui {
namespace {

QString shown(const std::string& text) {
    return QString::fromStdString(text);
}

// A kind that is not set shows as an empty label.
QString kindText(std::optional<VolumeKind> kind) {
    return kind ? kindLabel(*kind) : "";
}

// Writes the whole choice into the controls, destination first and then image, and sets Next from
// nextEnabled. Nothing is read back from the labels, so the choice stays the only source.
void showChoice(RestorePanel& controls) {
    const RestorePlan& plan = controls.choice.plan;
    controls.lblbewaar->setText(kindText(plan.destination.kind));
    controls.txtbewaar->setText(shown(fileSystemSizeText(plan.destination.fileSystemSectors)));
    controls.Label29->setText(shown(plan.image.path));
    controls.fslblrest->setText(kindText(plan.image.kind));
    controls.FSSizeImg->setText(shown(fileSystemSizeText(plan.image.fileSystemSectors)));
    controls.Command24->setEnabled(controls.choice.nextEnabled);
}

// One core step on the panel's choice, then the choice shown; its boxes show over it too.
template <typename Step>
void onChoice(MainHost& main, RestorePanel& panel, Step step) {
    // The same lambda goes to FieldsFirstMessages and runs again once the step returns, so the
    // controls always end on the choice the step left.
    const auto show = [&main, &panel] {
        showChoice(panel);
        // An open details window shows what the decoding left in the list.
        refreshFsDetails(main);
    };
    FieldsFirstMessages messages(main.messages(), show);
    step(panel.choice, messages);
    show();
}

void destinationChosen(MainHost& main, RestorePanel& panel) {
    // The list's entry is turned into a drive before the step. main.detailRows() goes to the core
    // step, whose decoding leaves the rows that refreshFsDetails shows.
    const std::string drive = driveOf(panel.drvDrive2->currentText().toStdString());
    onChoice(main, panel, [&main, &drive](RestoreChoice& choice, Messages& messages) {
        chooseRestoreDestination(main.platform(), messages, choice, drive, main.detailRows());
    });
}

void chooseImage(MainHost& main, RestorePanel& panel) {
    // The dialog is asked before the step, and whatever path comes back is handed to
    // chooseRestoreImage unchecked.
    const std::string path =
        main.fileDialogs().openFile({kBrowseImageTitle, kRestoreImageFilter, 1});
    onChoice(main, panel, [&main, &path](RestoreChoice& choice, Messages& messages) {
        chooseRestoreImage(main.platform(), messages, choice, path, main.detailRows());
    });
}

void next(MainHost& main) {
    // Outside safe mode the warning must be confirmed, or no window opens. processEvents then lets
    // RestoreImage appear before the click handler returns.
    if (!safeModeOrConfirmed(main.platform(), main.messages(), kRestoreSafeModeWarning)) return;
    main.showWindow(WindowSlot::RestoreImage);
    QCoreApplication::processEvents();
}

}  // namespace

// A new destination entry runs destinationChosen, Command22 chooses the image, and Command24 opens
// RestoreImage through the factory. The factory captures main and panel by reference, so both must
// outlive every window it makes.
void wireRestorePanel(MainHost& main, RestorePanel& panel) {
    QObject::connect(panel.drvDrive2, &QComboBox::currentIndexChanged, &main.widget(),
                     main.caught([&main, &panel] { destinationChosen(main, panel); }));
    QObject::connect(panel.Command22, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &panel] { chooseImage(main, panel); }));
    QObject::connect(panel.Command24, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main] { next(main); }));
    main.windows().setFactory(WindowSlot::RestoreImage,
                              [&main, &panel] { return new RestoreImage(main, panel); });
}

}  // namespace sectorama::ui
