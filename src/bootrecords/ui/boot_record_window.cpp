// SPDX-License-Identifier: GPL-3.0-or-later
#include "bootrecords/ui/boot_record_window.h"

#include "bootrecords/copy_boot_record.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/main_host.h"
#include "shell/ui/panel_widgets.h"
#include "shell/ui/slot_guard.h"

namespace sectorama::ui {
namespace {

// What the twins show; everything they do is the same.
struct WindowTexts {
    // The key textsOf searches by; the first row with a matching kind wins, so each kind should
    // appear in only one row.
    BootRecordKind kind;
    // The window's object name, the same as the slot name under which registerBootRecordWindows
    // installs its factory.
    const char* objectName;
    const char* title;
    QSize size;
    const char* deviceFrame;
    const char* deviceCaption;
    // Object name of the device control: an editable combo list when the kind's onDisk holds,
    // otherwise a DriveListBox.
    const char* deviceList;
    const char* fileFrame;
    const char* actionFrame;
    const char* backupOption;
    const char* restoreOption;
};

constexpr WindowTexts kWindowTexts[] = {
    {BootRecordKind::MasterBootRecord, "frmMBRBR", "Backup/Restore MBR", QSize(466, 285),
     " Select a Physical Disk ", "\\\\.\\PhysicalDisk", "PhDisk", " Select a MBR Backup File ",
     " Select action ", "Create a MBR backup file for the selected disk",
     "Restore a MBR backup file to the selected disk"},
    {BootRecordKind::BootSector, "frmBoot", "Backup/Restore Boot Sector", QSize(465, 285),
     " Select disk ", "Select a logical drive", "Drive1", " Select a Boot Sector Backup File ",
     " Select an action ", "Create a Boot Sector backup file for the selected disk",
     "Restore a Boot Sector backup file to the selected disk"},
};

// Linear search of the two rows; a kind absent from the table falls back to the first row, the MBR
// texts, so a reference is returned in every case.
const WindowTexts& textsOf(BootRecordKind kind) {
    for (const WindowTexts& texts : kWindowTexts) {
        if (texts.kind == kind) return texts;
    }
    return kWindowTexts[0];
}

// Backup is tested first. Before the user picks either option, None goes into the request and
// copyBootRecord judges it.
BootRecordAction chosenAction(const QRadioButton& backup, const QRadioButton& restore) {
    if (backup.isChecked()) return BootRecordAction::Backup;
    if (restore.isChecked()) return BootRecordAction::Restore;
    return BootRecordAction::None;
}

}  // namespace

// textsOf is called once per base argument because the base class is built before the body's local
// reference exists.
BootRecordWindow::BootRecordWindow(MainHost& main, BootRecordKind kind,
                                   const std::vector<std::string>& disks)
    : ToolWindow(&main.widget(), textsOf(kind).objectName, textsOf(kind).title, textsOf(kind).size),
      main_(main),
      kind_(kind) {
    const WindowTexts& texts = textsOf(kind);
    QGroupBox* deviceFrame = makeFrame(this, "Frame1", texts.deviceFrame, QRect(24, 34, 416, 50));
    makeCaption(deviceFrame, texts.deviceCaption, QRect(12, 22, 130, 20));
    // The MBR window lists the disk numbers it was given; the boot sector window ignores `disks`
    // and asks the platform for its drives when it is built.
    if (bootRecordKind(kind).onDisk) {
        device = makeComboList(deviceFrame, texts.deviceList, QRect(150, 20, 70, 22));
        for (const std::string& number : disks)
            appendKeepingText(*device, QString::fromStdString(number));
    } else {
        auto* drives = placed<DriveListBox>(deviceFrame, texts.deviceList, QRect(150, 20, 254, 22));
        drives->refresh(main.platform());
        // Both controls are held through their QComboBox base, so apply reads the choice with
        // currentText either way.
        device = drives;
    }

    QGroupBox* fileFrame = makeFrame(this, "Frame2", texts.fileFrame, QRect(24, 88, 416, 50));
    // Holds the backup file's path; it stays empty until browse fills it, and apply passes it on
    // unchanged.
    Label2 = makeValue(fileFrame, "Label2", QRect(12, 20, 360, 22));
    Command1 = makePictureButton(fileFrame, "Command1", Picture::Browse, {380, 19});

    QGroupBox* actionFrame = makeFrame(this, "Frame3", texts.actionFrame, QRect(24, 142, 416, 66));
    Option1 = placed<QRadioButton>(actionFrame, "Option1", QRect(12, 20, 392, 20));
    Option1->setText(texts.backupOption);
    Option2 = placed<QRadioButton>(actionFrame, "Option2", QRect(12, 41, 392, 20));
    Option2->setText(texts.restoreOption);

    Command3 = makeButton(this, "Command3", "Apply", QRect(260, 216, 86, 27));
    Command2 = makeButton(this, "Command2", "Exit", QRect(354, 216, 86, 27));

    // Wraps a member handler so it runs inside catchAtSlot with the main window's messages,
    // keeping its exceptions inside the slot.
    const auto guarded = [this](void (BootRecordWindow::*handler)()) {
        return [this, handler] {
            catchAtSlot(main_.messages(), [this, handler] { (this->*handler)(); });
        };
    };
    connect(Command1, &QAbstractButton::clicked, this, guarded(&BootRecordWindow::browse));
    connect(Command3, &QAbstractButton::clicked, this, guarded(&BootRecordWindow::apply));
    // Exit closes the window directly, with no guard and no copy.
    connect(Command2, &QAbstractButton::clicked, this, &QWidget::close);
}

void BootRecordWindow::browse() {
    const std::string path =
        main_.fileDialogs().openFile({{}, bootRecordKind(kind_).fileFilter, 1});
    Label2->setText(QString::fromStdString(path));
}

void BootRecordWindow::apply() {
    // The fields are given in declaration order; force keeps its default of false, so a window
    // never forces a restore.
    const BootRecordRequest request{kind_, device->currentText().toStdString(),
                                    Label2->text().toStdString(), chosenAction(*Option1, *Option2)};
    // The window stays open after an outcome that closesWindow does not close on, so the user can
    // correct a value and apply again.
    if (closesWindow(copyBootRecord(main_.platform(), main_.messages(), request))) close();
}

void registerBootRecordWindows(MainHost& main) {
    // Both factories capture main by reference, so main must outlive every window they create.
    main.windows().setFactory(WindowSlot::frmBoot, [&main]() -> QWidget* {
        return new BootRecordWindow(main, BootRecordKind::BootSector, {});
    });
    main.windows().setFactory(WindowSlot::frmMBRBR, [&main]() -> QWidget* {
        // The disks are listed again each time frmMBRBR is loaded, so the list reflects the disks
        // present at that moment.
        const std::optional<std::vector<std::string>> disks =
            bootRecordDisks(main.platform(), main.messages());
        // The fatal message has already been shown; the program ends with status 1, and nullptr
        // means no window is opened.
        if (!disks) {
            main.endProgram(1);
            return nullptr;
        }
        return new BootRecordWindow(main, BootRecordKind::MasterBootRecord, *disks);
    });
}

}  // namespace sectorama::ui
