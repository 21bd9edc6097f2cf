// SPDX-License-Identifier: GPL-3.0-or-later
// A main window on a machine with real volumes for the create panel's window tests, and the
// steps a user takes on that panel.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "fsanalysis/cluster_analysis.h"
#include "fsanalysis/volume_fixtures.h"
#include "platform/numeric_format.h"
#include "shell/ui/main_window_fixture.h"

namespace sectorama::test {

inline std::string missingVolumeTools() {
    return missingTool(
        {"mkntfs", "ntfscp", "ntfsls", "ntfstruncate", "mkfs.vfat", "mcopy", "mdel"});
}

// c: NTFS of 64 MiB (some 2,000 blocks) and d: FAT16 of 16 MiB, made by mkntfs and mkfs.vfat,
// with files written and some deleted again; each has a root folder for image destinations.
inline void madeVolumesMachine(MachineBuilder& machine) {
    std::filesystem::create_directories(machine.dir() / "volumes");
    for (const char* root : {"drives/c", "drives/d"})
        std::filesystem::create_directories(machine.dir() / root);
    std::string problem = makeNtfsVolume(machine.dir() / "volumes/c.img", 64, kFragmentedFill);
    if (problem.empty())
        problem = makeFatVolume(machine.dir() / "volumes/d.img", 16, 16384, kFragmentedFill);
    if (!problem.empty()) qFatal("cannot make the volumes: %s", problem.c_str());
    machine.addImageVolume('c', "volumes/c.img", {{"label", "SYSTEM"}, {"root", "drives/c"}});
    machine.addImageVolume('d', "volumes/d.img", {{"label", "DATA"}, {"root", "drives/d"}});
}

// What the core's analysis gives for a drive, analysed afresh.
struct Analysis {
    VolumeAnalysis analysis;
    DetailRows details;
};

inline Analysis analysedByTheCore(Platform& platform, const std::string& drive) {
    Analysis a;
    ScriptedMessages quiet;
    analyseVolume(platform, quiet, drive, a.analysis, a.details, userNumericFormat().decimalPoint);
    return a;
}

// Chooses the drive ("d:") in drvDrive as a user does; the current drive is chosen again by the
// refresh button, which does the same.
inline void chooseDrive(const MainWindowFixture& f, const QString& drive) {
    auto* list = f.find<QComboBox>("drvDrive");
    for (int i = 0; i < list->count(); ++i) {
        if (!list->itemText(i).startsWith(drive)) continue;
        if (i == list->currentIndex()) {
            f.click("Command15");
        } else {
            list->setCurrentIndex(i);
        }
        return;
    }
    qFatal("no drive %s in drvDrive", qPrintable(drive));
}

// A control of the create panel. Panel and operation windows reuse names (Command2, Command3),
// so every lookup names its window.
template <typename T = QAbstractButton>
T* panelControl(const MainWindowFixture& f, const char* name) {
    T* found = f.find<QWidget>("FrameCreate")->findChild<T*>(name);
    if (found == nullptr) qFatal("no control %s on the create panel", name);
    return found;
}

// Clicks an option of the create panel on its round mark, as a user does.
inline void clickOption(const MainWindowFixture& f, const char* name) {
    QWidget* option = panelControl(f, name);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Answers the Open dialog of the panel's Command2 with `path` ("" cancels) and clicks it.
inline void chooseImageFile(MainWindowFixture& f, const std::string& path) {
    f.dialogs.answers.push_back(path);
    QTest::mouseClick(panelControl(f, "Command2"), Qt::LeftButton);
}

// The cluster map as drawn: empty when the picture is clear.
inline QImage mapDrawing(const MainWindowFixture& f) {
    return f.find<QLabel>("picImage")->pixmap().toImage();
}

}  // namespace sectorama::test
