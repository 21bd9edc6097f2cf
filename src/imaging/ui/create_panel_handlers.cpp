// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/create_panel_handlers.h"

#include <QCoreApplication>

#include "fsanalysis/ui/create_panel_analysis.h"
#include "imaging/ui/create_image_window.h"
#include "imaging/ui/create_panel_plan.h"
#include "shell/ui/main_host.h"

namespace sectorama::ui {
namespace {

// The dialog offers the filter of the option checked now. Its answer is shown first and then
// replaced by what chooseImageDestination keeps, which may differ from it.
void chooseImageFile(MainHost& main, CreatePanel& c) {
    const std::string chosen =
        main.fileDialogs().openFile({kBrowseImageTitle, imageFileFilter(chosenImageKind(c)), 1});
    // The name shows while the destination check may still refuse it.
    c.Label11->setText(QString::fromStdString(chosen));
    const std::string kept = chooseImageDestination(main.platform(), main.messages(), chosen);
    c.Label11->setText(QString::fromStdString(kept));
}

// Nothing opens when createImageNext refuses the current plan. processEvents handles pending
// events, so the new window can appear before the click handler returns.
void openCreateImage(MainHost& main, const CreatePanel& c) {
    if (!createImageNext(main.messages(), creationPlan(c))) return;
    main.showWindow(WindowSlot::CreateImage);
    QCoreApplication::processEvents();
}

}  // namespace

// The factory and both handlers capture main and c by reference, so both must outlive the window
// slot and the connections. Each handler is wrapped by main.caught.
void wireCreatePanel(MainHost& main, CreatePanel& c) {
    wireCreatePanelAnalysis(main, c);
    main.windows().setFactory(WindowSlot::CreateImage,
                              [&main, &c] { return new CreateImage(main, c); });
    QObject::connect(c.Command2, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &c] { chooseImageFile(main, c); }));
    QObject::connect(c.Command7, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &c] { openCreateImage(main, c); }));
}

}  // namespace sectorama::ui
