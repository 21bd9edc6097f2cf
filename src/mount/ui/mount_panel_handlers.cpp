// SPDX-License-Identifier: GPL-3.0-or-later
#include "mount/ui/mount_panel_handlers.h"

#include "fsanalysis/ui/fs_details_window.h"
#include "imaging/image_creation_plan.h"
#include "mount/mount_commands.h"
#include "mount/ui/mount_panel.h"
#include "shell/ui/fields_first_messages.h"
#include "shell/ui/main_host.h"

namespace sectorama::ui {
namespace {

// Copies the model into the controls. It is the only place here that enables or disables Mount and
// the details button.
void showImage(MountPanel& controls) {
    const MountImageModel& image = controls.image;
    controls.Label23->setText(QString::fromStdString(image.imagePath));
    controls.lblFSImage->setText(QString::fromStdString(image.fileSystem));
    controls.Command10->setEnabled(image.mountEnabled);
    controls.Command13->setEnabled(image.detailsEnabled);
}

void chooseImage(MainHost& main, MountPanel& controls) {
    // The main window's one file dialog, which the create panel titled.
    std::string path = main.fileDialogs().openFile({kBrowseImageTitle, kMountImageFilter, 1});
    // Refreshes both the panel and the file-system details view, since chooseMountImage may have
    // replaced the detail rows.
    const auto show = [&main, &controls] {
        showImage(controls);
        refreshFsDetails(main);
    };
    // The wrapper is given `show`, the same refresh that is also run after chooseMountImage
    // returns.
    FieldsFirstMessages messages(main.messages(), show);
    chooseMountImage(main.platform(), messages, main.detailRows(), controls.image, std::move(path));
    // Run once more after the model is final, so the controls match it even when no message was
    // shown.
    show();
}

void showDetails(MainHost& main, MountPanel& controls) {
    showFsDetailsTitled(main, QString::fromStdString(imageDetailsTitle(controls.image.imagePath)));
}

void mount(MainHost& main, MountPanel& controls) {
    // The order follows MountChoices: device number, letter, view contents, read/write.
    const MountChoices choices{controls.Combo3->currentText().toStdString(),
                               controls.Combo1->currentText().toStdString(),
                               controls.Check2->isChecked(), controls.chkReadWrite->isChecked()};
    // The result is ignored: mounting changes neither the model nor the controls, and failures are
    // already shown.
    mountImage(main.platform(), main.messages(), controls.image, choices);
}

void unmount(MainHost& main, MountPanel& controls) {
    unmountImage(main.platform(), main.messages(), controls.Combo2->currentText().toStdString());
}

}  // namespace

void wireMountPanel(MainHost& main, MountPanel& controls) {
    // Connects a button to a handler with the main widget as the context object. main.caught wraps
    // each call.
    const auto onClick = [&main, &controls](QAbstractButton* button,
                                            void (*handler)(MainHost&, MountPanel&)) {
        QObject::connect(button, &QAbstractButton::clicked, &main.widget(),
                         main.caught([&main, &controls, handler] { handler(main, controls); }));
    };
    onClick(controls.Command9, chooseImage);
    onClick(controls.Command13, showDetails);
    onClick(controls.Command10, mount);
    onClick(controls.Command11, unmount);
    // Registered once here, as part of wiring the panel.
    registerFsDetails(main);
}

}  // namespace sectorama::ui
