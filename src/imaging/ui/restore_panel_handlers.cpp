#include "imaging/ui/restore_panel_handlers.h"

#include <QCoreApplication>

#include "fsanalysis/ui/fs_details_window.h"
#include "imaging/create_panel.h"
#include "imaging/restore_decoding.h"
#include "imaging/ui/restore_image_window.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/fields_first_messages.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

QString shown(const std::string& text) {
    return QString::fromStdString(text);
}

void showFields(RestorePanel& controls, const sectorama::RestorePanel& fields) {
    controls.lblbewaar->setText(shown(fields.lblbewaar));
    controls.txtbewaar->setText(shown(fields.txtbewaar));
    controls.Label29->setText(shown(fields.Label29));
    controls.fslblrest->setText(shown(fields.fslblrest));
    controls.FSSizeImg->setText(shown(fields.FSSizeImg));
    controls.Command24->setEnabled(fields.Command24);
}

// One core step on the panel's fields, then the fields shown; its boxes show over them too.
template <typename Step>
void onFields(frmMain& main, Step step) {
    sectorama::RestorePanel fields = restorePanelFields(main.restorePanel);
    const auto show = [&main, &fields] {
        showFields(main.restorePanel, fields);
        // An open details window shows what the decoding left in the list.
        refreshFsDetails(main);
    };
    FieldsFirstMessages messages(main.messages(), show);
    step(fields, messages);
    show();
}

void destinationChosen(frmMain& main) {
    onFields(main, [&main](sectorama::RestorePanel& fields, Messages& messages) {
        restoreDestinationChosen(main.platform(), messages, fields, main.state(), main.detailRows(),
                                 main.mainVolumeHandle);
    });
}

void chooseImage(frmMain& main) {
    const std::string path =
        main.fileDialogs().openFile({kBrowseImageTitle, kRestoreImageFilter, 1});
    onFields(main, [&main, &path](sectorama::RestorePanel& fields, Messages& messages) {
        restoreImageChosen(main.platform(), messages, fields, main.state(), main.detailRows(),
                           main.mainFileHandle, path);
    });
}

void next(frmMain& main) {
    if (!restoreImageNext(main.platform(), main.messages(), main.mainVolumeHandle)) return;
    main.showWindow(WindowSlot::RestoreImage);
    QCoreApplication::processEvents();
}

}  // namespace

sectorama::RestorePanel restorePanelFields(const RestorePanel& controls) {
    sectorama::RestorePanel fields;
    fields.drvDrive2 = controls.drvDrive2->currentText().toStdString();
    fields.lblbewaar = controls.lblbewaar->text().toStdString();
    fields.txtbewaar = controls.txtbewaar->text().toStdString();
    fields.Label29 = controls.Label29->text().toStdString();
    fields.fslblrest = controls.fslblrest->text().toStdString();
    fields.FSSizeImg = controls.FSSizeImg->text().toStdString();
    fields.Command24 = controls.Command24->isEnabled();
    return fields;
}

void wireRestorePanel(frmMain& main) {
    RestorePanel& controls = main.restorePanel;
    QObject::connect(controls.drvDrive2, &QComboBox::currentIndexChanged, &main,
                     main.caught([&main] { destinationChosen(main); }));
    QObject::connect(controls.Command22, &QAbstractButton::clicked, &main,
                     main.caught([&main] { chooseImage(main); }));
    QObject::connect(controls.Command24, &QAbstractButton::clicked, &main,
                     main.caught([&main] { next(main); }));
    main.windows().setFactory(WindowSlot::RestoreImage, [&main] { return new RestoreImage(main); });
}

}  // namespace sectorama::ui
