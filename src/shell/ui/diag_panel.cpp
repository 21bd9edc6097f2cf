/*
 * Builds the Diagnostics panel into a DiagPanel record of widget pointers: a drive-selection frame
 * with the test options, a two-page tab with the drive information and the attribute list, and the
 * Back and Next buttons. buildDiagPanel creates the panel frame and then passes the same record to
 * the two page builders, which fill in the pointers for their pages. Every control gets a fixed
 * pixel rectangle instead of a layout. Nothing here connects signals or loads drive data: the text
 * fields start empty, the attribute list has no rows and the three status marks are hidden.
 */
#include <QHeaderView>

#include "shell/ui/main_panels.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {
namespace {

// One of the three status marks; they share one place and at most one is shown.
QLabel* statusMark(QWidget* parent, const char* name, const QString& caption,
                   const QColor& ground) {
    // All three marks share the rectangle (59, 26, 48, 40) in Frame19, so if more than one were
    // shown they would cover each other; each starts hidden.
    auto* mark = placed<QLabel>(parent, name, QRect(59, 26, 48, 40));
    mark->setText(caption);
    mark->setAlignment(Qt::AlignCenter);
    QFont font = mark->font();
    font.setBold(true);
    font.setPointSizeF(14);
    mark->setFont(font);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    // The Window colour shows only because auto-fill is turned on above; the caption is light
    // yellow on every ground.
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::WindowText, QColor(255, 255, 192));
    mark->setPalette(palette);
    mark->hide();
    return mark;
}

void buildInfoPage(DiagPanel& d, QWidget* page) {
    d.Frame21 =
        makeFrame(page, "Frame21", " Info ", QRect(4, 4, 290, 160), "Information on selected disk");
    QGroupBox* info = d.Frame21;
    constexpr int kFieldLeft = 86;
    // row(i) = 16 + 20 * i, so the seventh row (i = 6) starts at 136. The captions sit 2 pixels
    // lower than the fields beside them.
    const auto row = [](int i) { return 16 + i * 20; };
    const char* const captions[] = {"Manufacturer", "Ser.No.", "Firmware",   "Size",
                                    "Geometry",     "Sectors", "Temperature"};
    // The loop bound of 7 must match the number of entries in the captions array.
    for (int i = 0; i < 7; ++i) makeCaption(info, captions[i], QRect(8, row(i) + 2, 76, 18));
    d.Text10 = makeText(info, "Text10", QRect(kFieldLeft, row(0), 196, 19));
    d.Text12 = makeText(info, "Text12", QRect(kFieldLeft, row(1), 196, 19));
    // The names do not follow the rows: by position, Text12 is the serial number row and Text11
    // the firmware row.
    d.Text11 = makeText(info, "Text11", QRect(kFieldLeft, row(2), 100, 19));
    // The Size and Temperature rows use makeValue; the other rows use makeText fields.
    d.Lblsmartsize = makeValue(info, "Lblsmartsize", QRect(kFieldLeft, row(3), 130, 19));
    // The Geometry row has three fields, at x 86, 154 and 202. The last one ends at 246, inside
    // the 290-wide frame.
    d.Text13 = makeText(info, "Text13", QRect(kFieldLeft, row(4), 64, 19));
    d.Text14 = makeText(info, "Text14", QRect(kFieldLeft + 68, row(4), 44, 19));
    d.Text15 = makeText(info, "Text15", QRect(kFieldLeft + 116, row(4), 44, 19));
    d.txtsmarttot = makeText(info, "txtsmarttot", QRect(kFieldLeft, row(5), 130, 19));
    d.lblRAW = makeValue(info, "lblRAW", QRect(kFieldLeft, row(6), 80, 19));

    d.Frame19 = makeFrame(page, "Frame19", " S.M.A.R.T. notifications ", QRect(300, 4, 166, 160));
    d.lblok = statusMark(d.Frame19, "lblok", "ok", QColor(0, 192, 0));
    d.lblwarn = statusMark(d.Frame19, "lblwarn", "@", QColor(255, 128, 0));
    d.lblbad = statusMark(d.Frame19, "lblbad", "!", QColor(255, 0, 0));
    // The message sits below the marks' shared place and wraps inside 150 x 78.
    d.lblmessage = placed<QLabel>(d.Frame19, "lblmessage", QRect(8, 74, 150, 78));
    d.lblmessage->setWordWrap(true);
    d.lblmessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void buildAttributePage(DiagPanel& d, QWidget* page) {
    d.listsmart = placed<QTreeWidget>(page, "listsmart", QRect(4, 4, 462, 164));
    d.listsmart->setRootIsDecorated(false);
    d.listsmart->setUniformRowHeights(true);
    d.listsmart->setIconSize(QSize(16, 16));
    // Eight headings, the first one blank. The widths array and the loop bound of 8 must both stay
    // the same length as this list.
    d.listsmart->setHeaderLabels(
        {"", "ID", "Attribute", "Value", "Worst", "Threshold", "Status", "Warranty"});
    const int widths[] = {24, 34, 148, 46, 46, 58, 58, 56};
    for (int column = 0; column < 8; ++column) {
        d.listsmart->setColumnWidth(column, widths[column]);
        // Only the header text of columns 3 to 7 (Value to Warranty) is centred; the row cells are
        // not aligned here.
        if (column >= 3) d.listsmart->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    // Every column keeps its set width; together they add up to 470, more than the list's
    // 462-pixel width.
    d.listsmart->header()->setStretchLastSection(false);
}

}  // namespace

DiagPanel buildDiagPanel(QWidget* area) {
    // Value-initialised, so every pointer stays null until one of the builders sets it.
    DiagPanel d{};
    d.FrameDiag = makePanelFrame(area, Panel::Diagnostics);
    QGroupBox* f = d.FrameDiag;

    d.Frame20 = makeFrame(f, "Frame20", " Select Drive ", QRect(8, 18, 476, 78));
    // The escaped literal shows as \\.\PhysicalDisk, with the drive number chosen in the combo box
    // beside it.
    makeCaption(d.Frame20, "\\\\.\\PhysicalDisk", QRect(10, 31, 96, 18));
    d.phsmart =
        makeComboList(d.Frame20, "phsmart", QRect(108, 29, 52, 22), "Select a physical drive");
    d.Command31 = makeButton(d.Frame20, "Command31", ">", QRect(166, 28, 28, 24),
                             "Query S.M.A.R.T. status for selected disk");
    // Copies the button's font, so the bold face applies only to this button.
    QFont bold = d.Command31->font();
    bold.setBold(true);
    d.Command31->setFont(bold);

    d.Frame14 = makeFrame(d.Frame20, "Frame14", " Options ", QRect(206, 10, 112, 62));
    d.Option3 = placed<QRadioButton>(d.Frame14, "Option3", QRect(8, 17, 100, 20),
                                     "A quick read-only test to verify the disk integrity");
    d.Option3->setText("Quick test");
    // Quick test is checked at the start. The two radio buttons share Frame14, so Qt's
    // auto-exclusion allows only one of them to be on.
    d.Option3->setChecked(true);
    d.Option4 = placed<QRadioButton>(d.Frame14, "Option4", QRect(8, 38, 100, 20),
                                     "The complete disk surface is scanned for read errors");
    d.Option4->setText("Full test");

    d.Frame6 = makeFrame(d.Frame20, "Frame6", "Full test ", QRect(324, 10, 144, 62),
                         "Below settings are only valid when full test is selected");
    d.Check1 = placed<QCheckBox>(
        d.Frame6, "Check1", QRect(8, 17, 128, 20),
        "The complete surface is verified for reading and writing. Unreadable blocks (!) "
        "are overwritten with F6 byte pattern!");
    d.Check1->setText("Read/write");
    // Read/write starts disabled, and nothing in this file enables it.
    d.Check1->setEnabled(false);
    makeCaption(d.Frame6, "Block size", QRect(8, 39, 60, 18));
    d.Combo4 = makeComboList(d.Frame6, "Combo4", QRect(72, 37, 60, 22), "Block size in sectors");
    for (const char* size : {"1", "2", "4", "8", "16", "32", "64"}) d.Combo4->addItem(size);
    // The sizes are powers of two from 1 to 64, and findText selects "64", the seventh entry
    // (index 6).
    d.Combo4->setCurrentIndex(d.Combo4->findText("64"));

    d.SSTab1 = placed<QTabWidget>(f, "SSTab1", QRect(8, 98, 476, 203));
    // The pages are created without a parent; addTab reparents them into SSTab1.
    auto* infoPage = new QWidget;
    auto* attributePage = new QWidget;
    // These calls fill Frame21 to lblmessage and listsmart in d, so they must run before d is
    // returned.
    buildInfoPage(d, infoPage);
    buildAttributePage(d, attributePage);
    d.SSTab1->addTab(infoPage, " Drive Info");
    d.SSTab1->addTab(attributePage, " S.M.A.R.T.");

    addPanelBanner(f);
    // Back and Next sit side by side along the bottom of the frame, at y 305.
    d.Command32 = makeButton(f, "Command32", "<< Back ", QRect(306, 305, 86, 27));
    d.Command33 = makeButton(f, "Command33", "Next >>", QRect(398, 305, 86, 27),
                             "Click to run the selected test");
    return d;
}

}  // namespace sectorama::ui
