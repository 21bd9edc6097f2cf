#include "system/ui/system_controls.h"

#include <QAbstractButton>
#include <QDir>

#include "shell/open_help.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/frm_main.h"
#include "system/boot_entry.h"
#include "system/outside_tools.h"
#include "system/restart_button.h"

namespace sectorama::ui {
namespace {

// The companion program of the boot entry is taken from the folder the program was started in.
void toggleSafeBootEntry(frmMain& main) {
    toggleBootEntry(main.platform(), main.messages(), QDir::currentPath().toStdString());
}

// The system closes the program once it takes the request, without asking any window.
void restartOrPowerOffPc(frmMain& main) {
    if (restartOrPowerOff(main.platform(), main.messages(), main.diskCopied())) main.endProgram(0);
}

void checkChosenDrive(frmMain& main) {
    runCheckDisk(main.platform(), main.createPanel.drvDrive->currentText().toStdString());
}

}  // namespace

void openHelpForVisiblePanel(frmMain& main) {
    sectorama::openHelp(main.platform(), main.visiblePanel());
}

void wireSystemControls(frmMain& main) {
    const auto onClick = [&main](QAbstractButton* button, auto handler) {
        QObject::connect(button, &QAbstractButton::clicked, &main, main.caught(handler));
    };
    onClick(main.toolbar.bootmenu, [&main] { toggleSafeBootEntry(main); });
    onClick(main.toolbar.Command29, [&main] { restartOrPowerOffPc(main); });
    onClick(main.toolbar.Command19, [&main] { openHelpForVisiblePanel(main); });
    onClick(main.createPanel.Command3, [&main] { runDefragmenter(main.messages()); });
    onClick(main.createPanel.Command14, [&main] { checkChosenDrive(main); });
}

}  // namespace sectorama::ui
