#include "mount/ui/mount_panel_handlers.h"

#include "fsanalysis/ui/fs_details_window.h"
#include "imaging/image_creation_plan.h"
#include "mount/mount_commands.h"
#include "shell/ui/fields_first_messages.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

void showImage(MountPanel& controls) {
    const MountImageModel& image = controls.image;
    controls.Label23->setText(QString::fromStdString(image.imagePath));
    controls.lblFSImage->setText(QString::fromStdString(image.fileSystem));
    controls.Command10->setEnabled(image.mountEnabled);
    controls.Command13->setEnabled(image.detailsEnabled);
}

void chooseImage(frmMain& main) {
    // The main window's one file dialog, which the create panel titled.
    std::string path = main.fileDialogs().openFile({kBrowseImageTitle, kMountImageFilter, 1});
    const auto show = [&main] {
        showImage(main.mountPanel);
        refreshFsDetails(main);
    };
    FieldsFirstMessages messages(main.messages(), show);
    chooseMountImage(main.platform(), messages, main.detailRows(), main.mountPanel.image,
                     std::move(path));
    show();
}

void showDetails(frmMain& main) {
    showFsDetailsTitled(main,
                        QString::fromStdString(imageDetailsTitle(main.mountPanel.image.imagePath)));
}

void mount(frmMain& main) {
    const MountPanel& controls = main.mountPanel;
    const MountChoices choices{controls.Combo3->currentText().toStdString(),
                               controls.Combo1->currentText().toStdString(),
                               controls.Check2->isChecked(), controls.chkReadWrite->isChecked()};
    mountImage(main.platform(), main.messages(), controls.image, choices);
}

void unmount(frmMain& main) {
    unmountImage(main.platform(), main.messages(),
                 main.mountPanel.Combo2->currentText().toStdString());
}

}  // namespace

void wireMountPanel(frmMain& main) {
    const MountPanel& controls = main.mountPanel;
    const auto onClick = [&main](QAbstractButton* button, void (*handler)(frmMain&)) {
        QObject::connect(button, &QAbstractButton::clicked, &main,
                         main.caught([&main, handler] { handler(main); }));
    };
    onClick(controls.Command9, chooseImage);
    onClick(controls.Command13, showDetails);
    onClick(controls.Command10, mount);
    onClick(controls.Command11, unmount);
    registerFsDetails(main);
}

}  // namespace sectorama::ui
