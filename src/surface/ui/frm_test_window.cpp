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
#include "platform/common/device_path.h"
#include "shell/navigation_steps.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/skinned_frame.h"
#include "surface/queried_smart.h"
#include "surface/surface_run.h"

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

// A run's surroundings in the window. Both queries are of the disk the run started with, whatever
// the panel names by then, as on the command line; the panel shows them while it still names that
// disk and nothing else was chosen there while they waited.
class WindowHost final : public SurfaceTestHost {
  public:
    WindowHost(frmMain& main, QWidget& window, const std::string& diskText)
        : main_(main),
          window_(window),
          smart_(main.smartQueries(), parseDiskNumber(diskText).value_or(-1),
                 [this, diskText](const SmartStatus& status) {
                     DiagPanel& panel = main_.diagPanel;
                     if (!panel.stillChosen(choice_) ||
                         panel.phsmart->currentText().toStdString() != diskText)
                         return;
                     panel.listsmart->clear();
                     showSmartStatus(panel, status);
                 }) {}

    SmartSnapshot querySmart() override {
        choice_ = main_.diagPanel.choose();
        return smart_.querySmart();
    }
    void quickTestStarted() override { main_.diagPanel.lblmessage->setText(kQuickTestMessage); }
    void stopStayingOnTop() override { setTopmost(window_, false); }

  private:
    frmMain& main_;
    QWidget& window_;
    uint64_t choice_ = 0;  // the panel's choice when the last query started
    QueriedSmart smart_;
};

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
    // A disk must be named, and a read/write test agreed to: else nothing is queried, opened or
    // written.
    if (!settings || !diskChosenOrWarn(settings->diskNumber, main_.messages()) ||
        !readWriteTestConfirmed(*settings, main_.messages()))
        return;
    WindowHost host(main_, *this, settings->diskNumber);
    const SurfaceRun run = runSurfaceTest(
        main_.platform(), main_.messages(), *this, host, *settings,
        [this](const SurfaceTestSettings& full, int64_t diskSectors) {
            return main_.tasks().surfaceFullTest(main_.messages(), *this, full, diskSectors);
        });
    if (run.end == RunEnd::CloseWindow) close();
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
