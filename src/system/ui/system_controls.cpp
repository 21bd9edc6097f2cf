// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ui/system_controls.h"

#include <QAbstractButton>
#include <QDir>

#include "imaging/ui/create_panel.h"
#include "shell/open_help.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/main_host.h"
#include "shell/ui/main_toolbar.h"
#include "system/boot_entry.h"
#include "system/outside_tools.h"
#include "system/restart_button.h"

namespace sectorama::ui {
namespace {

// The companion program of the boot entry is taken from the folder the program was started in.
void toggleSafeBootEntry(MainHost& main) {
    toggleBootEntry(main.platform(), main.messages(), QDir::currentPath().toStdString());
}

// The system closes the program once it takes the request, without asking any window.
void restartOrPowerOffPc(MainHost& main) {
    if (restartOrPowerOff(main.platform(), main.messages(), main.diskCopied())) main.endProgram(0);
}

void checkChosenDrive(MainHost& main, const CreatePanel& createPanel) {
    runCheckDisk(main.platform(), createPanel.drvDrive->currentText().toStdString());
}

}  // namespace

void openHelpForVisiblePanel(MainHost& main) {
    sectorama::openHelp(main.platform(), main.visiblePanel());
}

void wireSystemControls(MainHost& main, MainToolbar& toolbar, CreatePanel& createPanel) {
    const auto onClick = [&main](QAbstractButton* button, auto handler) {
        QObject::connect(button, &QAbstractButton::clicked, &main.widget(), main.caught(handler));
    };
    onClick(toolbar.bootmenu, [&main] { toggleSafeBootEntry(main); });
    onClick(toolbar.Command29, [&main] { restartOrPowerOffPc(main); });
    onClick(toolbar.Command19, [&main] { openHelpForVisiblePanel(main); });
    onClick(createPanel.Command3, [&main] { runDefragmenter(main.messages()); });
    onClick(createPanel.Command14, [&main, &createPanel] { checkChosenDrive(main, createPanel); });
}

}  // namespace sectorama::ui
