#include "imaging/ui/create_panel_handlers.h"

#include <QCoreApplication>

#include "fsanalysis/ui/create_panel_analysis.h"
#include "imaging/ui/create_image_window.h"
#include "imaging/ui/create_panel_fields.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

void chooseImageFile(frmMain& main) {
    sectorama::CreatePanel fields = createPanelFields(main.createPanel);
    const std::string chosen =
        main.fileDialogs().openFile({kBrowseImageTitle, imageFileFilter(fields), 1});
    // The name shows while the destination check may still refuse it.
    main.createPanel.Label11->setText(QString::fromStdString(chosen));
    chooseImageDestination(main.platform(), main.messages(), fields, chosen);
    main.createPanel.Label11->setText(QString::fromStdString(fields.Label11));
}

void openCreateImage(frmMain& main) {
    if (!createImageNext(main.messages(), createPanelFields(main.createPanel), main.state(),
                         main.mainVolumeHandle)) {
        return;
    }
    main.showWindow(WindowSlot::CreateImage);
    QCoreApplication::processEvents();
}

}  // namespace

void wireCreatePanel(frmMain& main) {
    wireCreatePanelAnalysis(main);
    main.windows().setFactory(WindowSlot::CreateImage, [&main] { return new CreateImage(main); });
    CreatePanel& c = main.createPanel;
    QObject::connect(c.Command2, &QAbstractButton::clicked, &main,
                     main.caught([&main] { chooseImageFile(main); }));
    QObject::connect(c.Command7, &QAbstractButton::clicked, &main,
                     main.caught([&main] { openCreateImage(main); }));
}

}  // namespace sectorama::ui
