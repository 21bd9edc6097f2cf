// SPDX-License-Identifier: GPL-3.0-or-later
// The home panel's task list: its build, which queries every disk, and what a click starts.
#include <QCoreApplication>

#include "device/disk_list.h"
#include "diagnostics/smart_history.h"
#include "diagnostics/smart_texts.h"
#include "diagnostics/ui/diag_panel_handlers.h"
#include "shell/navigation_steps.h"
#include "shell/task_items.h"
#include "shell/ui/drawn_icons.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/task_list.h"
#include "surface/ui/frm_test_window.h"
#include "system/ui/system_controls.h"

namespace sectorama::ui {
namespace {

// Inserts at a 1-based position, moving the item there and every later one back.
void insertItem(QListWidget* list, int position, const std::string& text,
                std::optional<int> picture) {
    // The picture travels as a plain int: it is cast to Picture to draw the icon and kept as that
    // number under kTaskPictureRole; an item without one gets neither an icon nor the role.
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    if (picture) {
        item->setIcon(drawnIcon(static_cast<Picture>(*picture)));
        item->setData(kTaskPictureRole, *picture);
    }
    // Qt rows count from 0, so position 1 becomes row 0; inserting at position 3 puts the item in
    // row 2 and the former row 2 moves to row 3.
    list->insertItem(position - 1, item);
}

}  // namespace

// A call made while a build runs (from a click handled inside its processEvents) only marks the
// list stale; the running build sees the flag at its next disk and starts over.
void frmMain::buildTaskList() {
    // The build yields, so a click can ask for another; a second build inside the first would
    // insert into a list the first goes on filling.
    if (buildingTaskList_) {
        taskListStale_ = true;
        return;
    }
    buildingTaskList_ = true;
    // fillTaskList returns false when a new build was asked for or the window went away; the loop
    // clears the flag and refills until one fill completes, and stops without a complete list if
    // the window is gone.
    taskListStale_ = false;
    while (!fillTaskList() && !gone()) taskListStale_ = false;
    buildingTaskList_ = false;
}

// Each disk's three items go in at the same position, so each pushes the one before it back: quick
// test is inserted first, then status ahead of it, then temperature ahead of both, leaving the
// order temperature, status, quick test.
bool frmMain::fillTaskList() {
    QListWidget* list = homePanel.dispatchlst;
    list->clear();
    int position = 1;
    for (const FixedTaskItem& item : kFixedTaskItems)
        insertItem(list, position++, item.text, item.picture);
    // The panel's choice the build made last; none once someone else chose there.
    std::optional<uint64_t> panelChoice = diagPanel.choices;
    // Disk numbers run from 0 until probeDisk reports one missing; a fatal probe ends the program
    // and the fill.
    for (int n = 0;; ++n) {
        // Once per disk, so that the window repaints while the disks are queried.
        QCoreApplication::processEvents();
        // Checked right after the yield, because that is where a click can ask for a rebuild or
        // the window can close; the half-built list is then refilled from the start.
        if (taskListStale_ || gone()) return false;
        const DiskPresence presence = probeDisk(platform_, messages_, n);
        if (presence == DiskPresence::Fatal) {
            endProgram();
            return false;
        }
        if (presence == DiskPresence::Missing) break;
        insertItem(list, diskItemPosition(n), quickTestItemText(n), kQuickTestPicture);
        // Once the panel's choice no longer matches the one this build made, someone else chose
        // there, and the remaining disks are queried without touching the panel.
        if (panelChoice && !diagPanel.stillChosen(*panelChoice)) panelChoice.reset();
        const std::optional<SmartStatus> status = queryForTaskList(n, panelChoice);
        const AttributeEvaluation* evaluation =
            status && status->evaluation ? &*status->evaluation : nullptr;
        insertItem(list, diskItemPosition(n), statusItemText(n),
                   statusItemPicture(status ? status->badge() : std::nullopt));
        // The status item is redrawn with the disk's stored rise lines; it sits in row
        // diskItemPosition(n) - 1 because it was inserted just above.
        showStatusItem(list->item(diskItemPosition(n) - 1), n);
        // An empty temperature text stands for a disk with no evaluation or no temperature
        // reading.
        const std::string temperature = evaluation && evaluation->temperatureCelsius
                                            ? temperatureText(*evaluation->temperatureCelsius)
                                            : std::string();
        insertItem(list, diskItemPosition(n), temperatureItemText(n, temperature),
                   kTemperaturePicture);
    }
    // cleardiag runs only when the panel's choice is still the one this build's queries made.
    if (panelChoice && diagPanel.stillChosen(*panelChoice)) cleardiag();
    return true;
}

// With no panel choice this is a plain query. Otherwise the disk number goes into phsmart and the
// badges and raw text are blanked first, so only this query fills them; the query's new choice
// replaces panelChoice through the reference, and the next disk and the final check compare
// against it.
std::optional<SmartStatus> frmMain::queryForTaskList(int diskNumber,
                                                     std::optional<uint64_t>& panelChoice) {
    if (!panelChoice) return smartQueries_.query(diskNumber, smartQueryTime());
    // Only this disk's query may set the badges and the temperature the panel shows.
    for (QLabel* mark : {diagPanel.lblok, diagPanel.lblwarn, diagPanel.lblbad}) mark->hide();
    diagPanel.lblRAW->clear();
    diagPanel.phsmart->setEditText(QString::number(diskNumber));
    PanelQuery query = queryPanelDisk(smartQueries_, diagPanel);
    panelChoice = query.choice;
    return std::move(query.status);
}

// Rise lines are kept only for a logged status with a known drive identity, otherwise emptied;
// then every drive-status item whose disk text equals the number (item text "2" for disk 2) is
// redrawn, however many there are.
void frmMain::noteRises(const SmartStatus& status) {
    const int n = status.diskNumber;
    const std::optional<DriveIdentity>& drive = status.query.identify.identity;
    rises_[n] =
        status.logged && drive ? loggedRiseLines(platform_, *drive) : std::vector<std::string>{};
    QListWidget* list = homePanel.dispatchlst;
    for (int i = 0; i < list->count(); ++i) {
        const std::optional<TaskClick> click = taskClick(list->item(i)->text().toStdString());
        if (click && click->action.kind == TaskActionKind::DriveStatus &&
            click->diskText == std::to_string(n))
            showStatusItem(list->item(i), n);
    }
}

// A disk with no stored entry shows with no rise lines; the tooltip joins the lines with newlines,
// so lines "a" and "b" give "a\nb", and no lines give an empty tooltip.
void frmMain::showStatusItem(QListWidgetItem* item, int diskNumber) const {
    const auto found = rises_.find(diskNumber);
    const std::vector<std::string> none;
    const std::vector<std::string>& rises = found == rises_.end() ? none : found->second;
    item->setText(QString::fromStdString(statusItemText(diskNumber, rises)));
    std::string tip;
    for (const std::string& line : rises) tip += (tip.empty() ? "" : "\n") + line;
    item->setToolTip(QString::fromStdString(tip));
}

// The action is parsed back from the item's text; text that parses to nothing ignores the click.
// For drive status the disk is queried on the panel first, and the attribute page opens only when
// the navigation steps succeed.
void frmMain::dispatchTask(QListWidgetItem* item) {
    const std::optional<TaskClick> click = taskClick(item->text().toStdString());
    if (!click) return;
    switch (click->action.kind) {
        case TaskActionKind::ShowPanel:
            showPanel(click->action.panel);
            break;
        case TaskActionKind::ShowDiagnostics:
            showDiagnostics();
            break;
        case TaskActionKind::OpenHelp:
            openHelpForVisiblePanel(*this);
            break;
        case TaskActionKind::QuickTest:
            openQuickTest(*this, diagPanel, QString::fromStdString(click->diskText));
            break;
        case TaskActionKind::DriveStatus:
            diagPanel.phsmart->setEditText(QString::fromStdString(click->diskText));
            GetIt(smartQueries_, diagPanel);
            if (runSteps(driveStatusSteps(), Panel::Diagnostics))
                diagPanel.SSTab1->setCurrentIndex(kAttributePage);
            break;
    }
}

}  // namespace sectorama::ui
