#include "fsanalysis/ui/create_panel_analysis.h"

#include "device/device_paths.h"
#include "fsanalysis/cluster_analysis.h"
#include "fsanalysis/ui/cluster_map_picture.h"
#include "fsanalysis/ui/fs_details_window.h"
#include "platform/numeric_format.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

std::string text(const QString& s) {
    return s.toStdString();
}
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// The panel as the analysis finds it: what it leaves alone on a failure must stay as shown.
CreatePanelView panelView(const CreatePanel& c) {
    CreatePanelView view;
    view.picImage.width = mapColumns(*c.picImage);
    view.Text9 = text(c.Text9->toPlainText());
    view.FSlbl = text(c.FSlbl->text());
    view.captions = {text(c.Option1->text()), text(c.Option2->text())};
    view.Option1Checked = c.Option1->isChecked();
    view.Option2Checked = c.Option2->isChecked();
    return view;
}

void showView(CreatePanel& c, const CreatePanelView& view) {
    c.Text9->setPlainText(text(view.Text9));
    c.FSlbl->setText(text(view.FSlbl));
    c.Option1->setText(text(view.captions.Option1));
    c.Option2->setText(text(view.captions.Option2));
    // Options are exclusive: checking one unchecks the other, and the checked one cannot be
    // unchecked directly.
    c.Option1->setChecked(view.Option1Checked);
    c.Option2->setChecked(view.Option2Checked);
}

}  // namespace

void analyseChosenDrive(frmMain& main) {
    CreatePanel& c = main.createPanel;
    const QString entry = c.drvDrive->currentText();
    if (entry.isEmpty()) return;
    CreatePanelView view = panelView(c);
    AnalysisOutputs outputs{main.state(), view, main.detailRows(),
                            userNumericFormat().decimalPoint};
    analyseVolume(main.platform(), main.messages(), driveOf(text(entry)), outputs);
    // Without a scan (a failed bitmap read) the picture keeps what it shows.
    if (view.picImage.redrawn > 0) drawClusterMap(*c.picImage, view.picImage);
    showView(c, view);
    refreshFsDetails(main);
    c.Command1->setEnabled(true);
}

void wireCreatePanelAnalysis(frmMain& main) {
    registerFsDetails(main);
    CreatePanel& c = main.createPanel;
    QObject::connect(c.drvDrive, &QComboBox::currentIndexChanged, &main,
                     main.caught([&main] { analyseChosenDrive(main); }));
    QObject::connect(c.Command15, &QAbstractButton::clicked, &main,
                     main.caught([&main] { analyseChosenDrive(main); }));
    QObject::connect(c.Command1, &QAbstractButton::clicked, &main, main.caught([&main] {
        showFsDetails(main, main.createPanel.drvDrive->currentText());
    }));
}

}  // namespace sectorama::ui
