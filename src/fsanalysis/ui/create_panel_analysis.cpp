// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/ui/create_panel_analysis.h"

#include "device/device_paths.h"
#include "fsanalysis/cluster_analysis.h"
#include "fsanalysis/ui/cluster_map_picture.h"
#include "fsanalysis/ui/fs_details_window.h"
#include "imaging/ui/create_panel.h"
#include "platform/numeric_format.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/main_host.h"

namespace sectorama::ui {
namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Writes the remark into Text9 and the kind's label into FSlbl, or clears FSlbl when the analysis
// found no kind. The option captions are replaced only when the analysis produced captions;
// otherwise Option1 and Option2 keep their earlier texts.
void showAnalysis(CreatePanel& c, bool diskette) {
    const VolumeAnalysis& analysis = c.analysis;
    c.Text9->setPlainText(text(analysis.remark));
    c.FSlbl->setText(analysis.kind ? kindLabel(*analysis.kind) : "");
    if (analysis.captions) {
        c.Option1->setText(text(analysis.captions->complete));
        c.Option2->setText(text(analysis.captions->truncated));
    }
    // A diskette is imaged whole. Options are exclusive: checking one unchecks the other.
    if (diskette) c.Option1->setChecked(true);
}

}  // namespace

void analyseChosenDrive(MainHost& main, CreatePanel& c) {
    const QString entry = c.drvDrive->currentText();
    // An empty entry leaves the panel exactly as it was, so Command1 keeps its current enabled
    // state.
    if (entry.isEmpty()) return;
    const std::string drive = driveOf(entry.toStdString());
    VolumeAnalysis& analysis = c.analysis;
    // The width is set before the analysis so that the scan produces one map column per pixel of
    // the picture's inner width.
    analysis.map.width = mapColumns(*c.picImage);
    // Snapshot of the redrawn counter. Only a scan inside analyseVolume changes it, and the
    // comparison after the call relies on that.
    const uint64_t drawn = analysis.map.redrawn;
    // The analysis also fills main.detailRows(), the list the details window shows, and formats
    // its numbers with the user's decimal separator.
    analyseVolume(main.platform(), main.messages(), drive, analysis, main.detailRows(),
                  userNumericFormat().decimalPoint);
    // Without a scan (a failed bitmap read) the picture keeps what it shows.
    if (analysis.map.redrawn != drawn) drawClusterMap(*c.picImage, analysis.map);
    showAnalysis(c, isDisketteDrive(drive));
    // Runs after the analysis, so an open details window shows the rows just written.
    refreshFsDetails(main);
    c.Command1->setEnabled(true);
}

void wireCreatePanelAnalysis(MainHost& main, CreatePanel& c) {
    // Registered before the connections, so the first Command1 click can find the window's
    // factory.
    registerFsDetails(main);
    // Each handler is wrapped by main.caught. The lambdas hold main and c by reference, so both
    // must outlive these connections; main.widget() is the context object.
    QObject::connect(c.drvDrive, &QComboBox::currentIndexChanged, &main.widget(),
                     main.caught([&main, &c] { analyseChosenDrive(main, c); }));
    QObject::connect(c.Command15, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &c] { analyseChosenDrive(main, c); }));
    QObject::connect(c.Command1, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &c] { showFsDetails(main, c.drvDrive->currentText()); }));
}

}  // namespace sectorama::ui
