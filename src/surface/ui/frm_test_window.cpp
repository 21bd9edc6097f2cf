#include "surface/ui/frm_test_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "diagnostics/smart_status.h"
#include "diagnostics/ui/diag_panel.h"
#include "diagnostics/ui/diag_panel_handlers.h"
#include "shell/navigation_steps.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/skinned_frame.h"

namespace sectorama::ui {

namespace {

// The panel's choice as the run takes it.
std::optional<SurfaceTestSettings> panelSettings(const DiagPanel& panel, Messages& messages) {
    SurfaceTestSettings settings;
    settings.kind = panel.Option4->isChecked() ? SurfaceTestKind::Full : SurfaceTestKind::Quick;
    settings.readWrite = panel.Check1->isChecked();
    settings.diskNumber = panel.phsmart->currentText().toStdString();
    if (settings.kind == SurfaceTestKind::Full) {
        const std::optional<int64_t> size =
            testBlockSizeOrWarn(panel.Combo4->currentText().toStdString(), messages);
        if (!size) return std::nullopt;
        settings.blockSectors = *size;
    }
    settings.mapOrigin.window = "Drive Diagnostics";
    return settings;
}

void next(frmMain& main) {
    if (!diskChosenOrWarn(main.diagPanel.phsmart->currentText().toStdString(), main.messages()))
        return;
    main.showWindow(WindowSlot::FrmTest);
}

}  // namespace

FrmTest::FrmTest(frmMain& main)
    : OperationWindow(&main,
                      {"FrmTest", "Drive Diagnostics", QSize(467, 285), "CommandOpenDisk",
                       "&Run Tests", "txtLog", "txtabort"},
                      main.messages()),
      main_(main) {}

void FrmTest::runOperation() {
    const std::optional<SurfaceTestSettings> settings =
        panelSettings(main_.diagPanel, main_.messages());
    // The command line's question: nothing is queried, opened or written unless the user agrees.
    if (!settings || !readWriteTestConfirmed(*settings, main_.messages())) return;
    const SurfaceRun run =
        runSurfaceTest(main_.platform(), main_.messages(), *this, *this, *settings);
    if (run.end == RunEnd::CloseWindow) close();
}

SmartSnapshot FrmTest::querySmart() {
    // The panel's own query: it shows what it found and keeps the history, as a click on ">"
    // would.
    const std::optional<SmartStatus> status = GetIt(main_);
    if (!status) return last_;
    if (status->evaluation) {
        if (status->evaluation->reallocatedSectors)
            last_.reallocated = *status->evaluation->reallocatedSectors;
        if (status->evaluation->pendingSectors) last_.pending = *status->evaluation->pendingSectors;
    }
    last_.totalSectors = status->totalSectors;
    return last_;
}

void FrmTest::quickTestStarted() {
    main_.diagPanel.lblmessage->setText(kQuickTestMessage);
}

void FrmTest::stopStayingOnTop() {
    setTopmost(*this, false);
}

void wireSurfaceTest(frmMain& main) {
    QObject::connect(main.diagPanel.Command33, &QAbstractButton::clicked, &main,
                     main.caught([&main] { next(main); }));
    main.windows().setFactory(WindowSlot::FrmTest, [&main] { return new FrmTest(main); });
}

void openQuickTest(frmMain& main, const QString& disk) {
    DiagPanel& panel = main.diagPanel;
    panel.phsmart->setEditText(disk);
    main.runSteps(quickTestSteps(), Panel::Diagnostics);
    panel.Option3->setChecked(true);
    panel.SSTab1->setCurrentIndex(kDriveInfoPage);
    next(main);
    if (QWidget* window = main.windows().window(WindowSlot::FrmTest)) {
        setTopmost(*window, true);
        window->activateWindow();
        if (auto* exit = window->findChild<QAbstractButton*>("Command3")) exit->setFocus();
    }
    panel.SSTab1->setCurrentIndex(kAttributePage);
}

}  // namespace sectorama::ui
