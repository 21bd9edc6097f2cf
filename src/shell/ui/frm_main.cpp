// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/frm_main.h"

#include <QCoreApplication>
#include <QScreen>

#include "shell/panel_catalog.h"
#include "shell/ui/about_window.h"
#include "shell/ui/skinned_frame.h"

namespace sectorama::ui {
namespace {

// The window is frameless, so this fixed size covers the drawn frame as well; the toolbar and the
// panel area are placed at fixed points inside it.
constexpr QSize kMainSize(527, 453);
constexpr QPoint kToolbarAt(16, 40);
constexpr QPoint kPanelAreaAt(16, 91);

}  // namespace

// The services are held by reference. The S.M.A.R.T. queries are given a callback that pumps the
// event loop while a query waits. The default program end leaves the event loop with the code it
// is given.
frmMain::frmMain(Platform& platform, Messages& messages, FileDialogs& fileDialogs)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      platform_(platform),
      messages_(messages),
      localTasks_(platform),
      fileDialogs_(fileDialogs),
      smartQueries_(platform, messages, [] { QCoreApplication::processEvents(); }),
      programEnd_([](int exitCode) { QCoreApplication::exit(exitCode); }) {
    setObjectName("frmMain");
    setFixedSize(kMainSize);
    // The title buttons fetched below belong to the frame installed here, so the tooltips can only
    // be set after this call.
    installFrameElements(*this, FrameVariant::Main, kMainTitle);
    frameButton(*this, "imgTitleMinimize")->setToolTip("Minimize to taskbar");
    frameButton(*this, "imgTitleClose")->setToolTip("Close Sectorama");

    toolbar = buildToolbar(this, kToolbarAt);
    // All six panels are built on this one area at kPanelSize, stacked on each other; showOnly
    // decides which of them is seen.
    auto* panelArea = new QWidget(this);
    panelArea->setGeometry(QRect(kPanelAreaAt, kPanelSize));
    homePanel = buildHomePanel(panelArea);
    createPanel = buildCreatePanel(panelArea, platform);
    restorePanel = buildRestorePanel(panelArea, platform);
    diskCopyPanel = buildDiskCopyPanel(panelArea);
    mountPanel = buildMountPanel(panelArea);
    diagPanel = buildDiagPanel(panelArea);
    // Every panel starts visible once built, so all but Home are hidden here.
    showOnly(Panel::Home);
    homePanel.dispatchlst->setToolTip("Click on icon to perform task ... ");

    // The About window is not built now: the factory runs only when its slot is first loaded.
    windows_.setFactory(WindowSlot::About, [this] { return new AboutWindow(this); });
    smartQueries_.setJudged([this](const SmartStatus& status) { noteRises(status); });
    // The handlers connect the buttons of every panel and the toolbar, so wiring must follow their
    // construction.
    wireHandlers();

    // The window is centred on the available area, and the move is skipped when there is no
    // screen. For example, a centre of (960, 520) minus (263, 226) places it at (697, 294); 527 /
    // 2 truncates to 263.
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

frmMain::~frmMain() = default;

// Panel::None has no frame and yields nullptr, so callers that dereference the result must pass a
// real panel.
QGroupBox* frmMain::panelFrame(Panel panel) const {
    switch (panel) {
        case Panel::Home:
            return homePanel.frameSelect;
        case Panel::Create:
            return createPanel.FrameCreate;
        case Panel::Restore:
            return restorePanel.FrameRestore;
        case Panel::DiskCopy:
            return diskCopyPanel.FrameDisk2Disk;
        case Panel::Mount:
            return mountPanel.FrameMap;
        case Panel::Diagnostics:
            return diagPanel.FrameDiag;
        case Panel::None:
            break;
    }
    return nullptr;
}

// isHidden reflects the frame's own setVisible state, not whether the window is on screen, so this
// answers correctly even before show(). The first frame in catalog order that is not hidden wins.
Panel frmMain::visiblePanel() const {
    for (const PanelInfo& info : kPanelCatalog) {
        if (!panelFrame(info.panel)->isHidden()) return info.panel;
    }
    return Panel::None;
}

// Passing Panel::None hides every panel.
void frmMain::showOnly(Panel panel) {
    for (const PanelInfo& info : kPanelCatalog)
        panelFrame(info.panel)->setVisible(info.panel == panel);
}

}  // namespace sectorama::ui
