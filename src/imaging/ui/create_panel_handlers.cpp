#include "imaging/ui/create_panel_handlers.h"

#include <QCoreApplication>

#include "fsanalysis/ui/create_panel_analysis.h"
#include "imaging/ui/create_image_window.h"
#include "imaging/ui/create_panel_plan.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

void chooseImageFile(frmMain& main) {
    CreatePanel& c = main.createPanel;
    const std::string chosen =
        main.fileDialogs().openFile({kBrowseImageTitle, imageFileFilter(chosenImageKind(c)), 1});
    // The name shows while the destination check may still refuse it.
    c.Label11->setText(QString::fromStdString(chosen));
    const std::string kept = chooseImageDestination(main.platform(), main.messages(), chosen);
    c.Label11->setText(QString::fromStdString(kept));
}

void openCreateImage(frmMain& main) {
    if (!createImageNext(main.messages(), creationPlan(main.createPanel))) return;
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
