// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/ui/frm_test_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "damage/ui/damaged_files_window.h"
#include "diagnostics/smart_status.h"
#include "diagnostics/ui/diag_panel.h"
#include "diagnostics/ui/diag_panel_handlers.h"
#include "platform/common/device_path.h"
#include "shell/navigation_steps.h"
#include "shell/ui/main_host.h"
#include "shell/ui/skinned_frame.h"
#include "surface/queried_smart.h"
#include "surface/surface_run.h"

namespace sectorama::ui {

namespace {

// The panel's choice as the run takes it.
std::optional<SurfaceTestSettings> panelSettings(const DiagPanel& panel, Messages& messages) {
    // Starts from the defaults, so a quick test keeps blockSectors 64 and the other full-test
    // fields as they are.
    SurfaceTestSettings settings;
    // Option4 checked means the full test; anything else, including no option checked, is the
    // quick test.
    settings.kind = panel.Option4->isChecked() ? SurfaceTestKind::Full : SurfaceTestKind::Quick;
    settings.readWrite = panel.Check1->isChecked();
    settings.diskNumber = panel.phsmart->currentText().toStdString();
    if (settings.kind == SurfaceTestKind::Full) {
        // The block size is checked only for the full test. A refused size has already shown its
        // warning, and nullopt stops the run before any query.
        const std::optional<int64_t> size =
            testBlockSizeOrWarn(panel.Combo4->currentText().toStdString(), messages);
        if (!size) return std::nullopt;
        settings.blockSectors = *size;
    }
    // Names this window in the rescue map's comment lines.
    settings.mapOrigin.window = "Drive Diagnostics";
    return settings;
}

// A run's surroundings in the window. Both queries are of the disk the run started with, whatever
// the panel names by then, as on the command line; the panel shows them while it still names that
// disk and nothing else was chosen there while they waited.
class WindowHost final : public SurfaceTestHost {
  public:
    // The disk number is parsed once, here; text that is not a disk number gives -1 to the
    // queries.
    WindowHost(SmartQueries& queries, DiagPanel& panel, QWidget& window,
               const std::string& diskText)
        : panel_(panel),
          window_(window),
          smart_(queries, parseDiskNumber(diskText).value_or(-1),
                 [this, diskText](const SmartStatus& status) {
                     // A result is dropped when stillChosen fails for the choice taken at the
                     // query's start, or when the panel now names another disk. This keeps it from
                     // overwriting what the user turned to meanwhile.
                     if (!panel_.stillChosen(choice_) ||
                         panel_.phsmart->currentText().toStdString() != diskText)
                         return;
                     // The list is emptied before showSmartStatus fills it with this query's
                     // status.
                     panel_.listsmart->clear();
                     showSmartStatus(panel_, status);
                 }) {}

    SmartSnapshot querySmart() override {
        // The choice is taken before the query starts, because the result callback compares
        // against it.
        choice_ = panel_.choose();
        return smart_.querySmart();
    }
    void quickTestStarted() override { panel_.lblmessage->setText(kQuickTestMessage); }
    void stopStayingOnTop() override { setTopmost(window_, false); }

  private:
    DiagPanel& panel_;
    QWidget& window_;
    uint64_t choice_ = 0;  // the panel's choice when the last query started
    QueriedSmart smart_;
};

// Opens the test window only when a disk is named; the window comes from the factory set in
// wireSurfaceTest.
void next(MainHost& main, const DiagPanel& panel) {
    if (!diskChosenOrWarn(panel.phsmart->currentText().toStdString(), main.messages())) return;
    main.showWindow(WindowSlot::FrmTest);
}

}  // namespace

FrmTest::FrmTest(MainHost& main, DiagPanel& panel)
    : OperationWindow(&main.widget(),
                      {"FrmTest", "Drive Diagnostics", QSize(467, 285), "CommandOpenDisk",
                       "&Run Tests", "txtLog", "txtabort"},
                      main.messages()),
      main_(main),
      panel_(panel) {}

void FrmTest::runOperation() {
    // The settings are read once, here, so changes made on the panel during the run do not reach
    // it.
    const std::optional<SurfaceTestSettings> settings = panelSettings(panel_, main_.messages());
    // A disk must be named, and a read/write test agreed to: else nothing is queried, opened or
    // written.
    if (!settings || !diskChosenOrWarn(settings->diskNumber, main_.messages()) ||
        !readWriteTestConfirmed(*settings, main_.messages()))
        return;
    // The host gets the disk text as the run took it, so both queries go to that disk.
    WindowHost host(main_.smartQueries(), panel_, *this, settings->diskNumber);
    // The full test goes to the main window's tasks instead of fullTest; the quick test and both
    // queries run through runSurfaceTest here.
    const SurfaceRun run = runSurfaceTest(
        main_.platform(), main_.messages(), *this, host, *settings,
        [this](const SurfaceTestSettings& full, int64_t diskSectors) {
            return main_.tasks().surfaceFullTest(main_.messages(), *this, full, diskSectors);
        });
    // The damage list is handed on even when empty, as after an abort or a run that read every
    // sector.
    showDamagedFiles(main_, this, run.damage);
    // CloseWindow means the disk could not be opened or its first block read. The window closes
    // only after the damage list was handed on.
    if (run.end == RunEnd::CloseWindow) close();
}

void wireSurfaceTest(MainHost& main, DiagPanel& panel) {
    // The handler runs through main.caught and captures main and panel by reference, so both must
    // outlive the connection.
    QObject::connect(panel.Command33, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &panel] { next(main, panel); }));
    // The window is made on demand by this factory, always with the same main and panel.
    main.windows().setFactory(WindowSlot::FrmTest,
                              [&main, &panel] { return new FrmTest(main, panel); });
}

void openQuickTest(MainHost& main, DiagPanel& panel, const QString& disk) {
    // Names the disk before the steps run, so next() finds the text non-empty and opens the
    // window.
    panel.phsmart->setEditText(disk);
    main.runSteps(quickTestSteps(), Panel::Diagnostics);
    // panelSettings takes the quick test whenever Option4 is not checked.
    panel.Option3->setChecked(true);
    panel.SSTab1->setCurrentIndex(kDriveInfoPage);
    next(main, panel);
    // window() gives null when no test window is there, as when next() refused; then only the
    // panel changes.
    if (QWidget* window = main.windows().window(WindowSlot::FrmTest)) {
        setTopmost(*window, true);
        window->activateWindow();
        // The Exit button is looked up by its object name; without one, the focus stays where
        // activation put it.
        if (auto* exit = window->findChild<QAbstractButton*>("Command3")) exit->setFocus();
    }
    // The drive info page is shown while the window opens, and the attribute page after it.
    panel.SSTab1->setCurrentIndex(kAttributePage);
}

}  // namespace sectorama::ui
