// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/run_windows.h"

#include <unistd.h>

#include <QApplication>
#include <iostream>

#include "platform/platform_factory.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/qt_file_dialogs.h"
#include "shell/ui/qt_messages.h"
#include "shell/ui/screenshot.h"
#include "worker/task_choice.h"

namespace sectorama::ui {

int runWindows(const ProgramOptions& options) {
    QtMessages messages;
    PlatformChoice choice = makePlatform(options.machineDir);
    if (!choice.platform) {
        std::cerr << choice.error << "\n";
        messages.show(choice.error, MsgIcon::Error);
        return 1;
    }
    // The disks are reached through the worker, which runs as root; a window started as root the
    // old way may reach them itself.
    const WindowBackends backends =
        windowBackends(*choice.platform, chosenMachineDir(options.machineDir), ::geteuid() == 0);
    QtFileDialogs fileDialogs;
    frmMain main(*backends.platform, messages, fileDialogs);
    main.setTasks(*backends.tasks);
    messages.setParent(&main);
    fileDialogs.setParent(&main);
    main.startUp();
    if (main.programEnded()) return 1;
    // Closed while its start-up waited for the disks: no window is left for the event loop, which
    // would never end.
    if (main.closed()) return 0;
    if (options.screenshotFile) {
        scheduleScreenshot(main, QString::fromStdString(*options.screenshotFile),
                           QString::fromStdString(options.showName.value_or(std::string())),
                           QString::fromStdString(options.driveName.value_or(std::string())));
    }
    return QApplication::exec();
}

}  // namespace sectorama::ui
