// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/ui/diag_panel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "diagnostics/smart_texts.h"
#include "diagnostics/ui/nvme_list.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {
namespace {

// Rgb's channels map one to one onto QColor's red, green and blue.
QColor colourOf(Rgb rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

// One of the three badges; they share one place and at most one is shown.
QLabel* badge(QWidget* parent, Notification notification) {
    // The label takes badgeOf's object name, which the handlers compare to decide which badge to
    // show.
    const Badge facts = badgeOf(notification);
    // A string_view need not end in a zero, so its bytes are copied into a QByteArray whose
    // constData does.
    const QByteArray name(facts.objectName.data(), static_cast<qsizetype>(facts.objectName.size()));
    // All three badges get the same rectangle and so overlap; only visibility tells them apart.
    auto* mark = placed<QLabel>(parent, name.constData(), QRect(59, 26, 48, 40));
    mark->setText(
        QString::fromUtf8(facts.caption.data(), static_cast<qsizetype>(facts.caption.size())));
    mark->setAlignment(Qt::AlignCenter);
    QFont font = mark->font();
    font.setBold(true);
    font.setPointSizeF(14);
    mark->setFont(font);
    // Without automatic fill the Window colour set below would not paint the label's ground.
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, colourOf(facts.ground));
    palette.setColor(QPalette::WindowText, colourOf(kBadgeTextColour));
    mark->setPalette(palette);
    // Every badge starts hidden; a query's status shows at most one.
    mark->hide();
    return mark;
}

// A zero-size, hidden label that only holds a count as text for the surface test to read.
QLabel* hiddenCount(QWidget* parent, const char* name) {
    auto* count = placed<QLabel>(parent, name, QRect(0, 0, 0, 0));
    count->hide();
    return count;
}

// Rows are 21 pixels apart from y 16: row(6), the temperature, sits at 142, inside the 168-pixel
// frame.
void buildInfoPage(DiagPanel& d, QWidget* page) {
    d.Frame21 =
        makeFrame(page, "Frame21", " Info ", QRect(4, 4, 290, 168), "Information on selected disk");
    QGroupBox* info = d.Frame21;
    constexpr int kFieldLeft = 86;
    const auto row = [](int i) { return 16 + i * 21; };
    const char* const captions[] = {"Manufacturer", "Ser.No.", "Firmware",   "Size",
                                    "Geometry",     "Sectors", "Temperature"};
    // Captions sit 2 pixels below their row so that their 18-pixel height lines up with the
    // 19-pixel fields.
    for (int i = 0; i < 7; ++i) makeCaption(info, captions[i], QRect(8, row(i) + 2, 76, 18));
    d.Text10 = makeText(info, "Text10", QRect(kFieldLeft, row(0), 196, 19));
    d.Text12 = makeText(info, "Text12", QRect(kFieldLeft, row(1), 196, 19));
    d.Text11 = makeText(info, "Text11", QRect(kFieldLeft, row(2), 100, 19));
    d.Lblsmartsize = makeValue(info, "Lblsmartsize", QRect(kFieldLeft, row(3), 130, 19));
    d.Text13 = makeText(info, "Text13", QRect(kFieldLeft, row(4), 64, 19));
    // The geometry's three fields share one row: cylinders at 86, heads at 154, sectors per track
    // at 202.
    d.Text14 = makeText(info, "Text14", QRect(kFieldLeft + 68, row(4), 44, 19));
    d.Text15 = makeText(info, "Text15", QRect(kFieldLeft + 116, row(4), 44, 19));
    d.txtsmarttot = makeText(info, "txtsmarttot", QRect(kFieldLeft, row(5), 130, 19));
    d.lblRAW = makeValue(info, "lblRAW", QRect(kFieldLeft, row(6), 80, 19));

    // The notifications frame starts 6 pixels right of the info frame, which ends at 294.
    d.Frame19 = makeFrame(page, "Frame19", " S.M.A.R.T. notifications ", QRect(300, 4, 166, 168));
    d.lblok = badge(d.Frame19, Notification::Ok);
    d.lblwarn = badge(d.Frame19, Notification::Warning);
    d.lblbad = badge(d.Frame19, Notification::Critical);
    // The message starts at 74, below the badges, which end at 66.
    d.lblmessage = placed<QLabel>(d.Frame19, "lblmessage", QRect(8, 74, 150, 86));
    d.lblmessage->setWordWrap(true);
    d.lblmessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The hidden counts hang off the page, not a frame.
    d.lblRAWreals = hiddenCount(page, "lblRAWreals");
    d.lblRAWpends = hiddenCount(page, "lblRAWpends");
}

// Every column is as wide as its title or the widest text it can hold, whichever is wider; the
// attribute names take the rest of the room beside a vertical scroll bar, so that the list
// scrolls only one way.
void sizeColumns(QTreeWidget* list) {
    QHeaderView* header = list->header();
    const QFontMetrics metrics(list->font());
    // A text's width gets the header margin on both sides plus the focus frame's margin on both
    // sides.
    const int margins = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                        2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
    constexpr int kIconColumn = 22;
    // Lowered to the icon width so that column 0 can be as narrow as its 16-pixel icon plus room.
    header->setMinimumSectionSize(kIconColumn);
    list->setColumnWidth(0, kIconColumn);
    // The widest text of each column after the names: ID and values up to 255, the statuses,
    // the warranty flag.
    const std::pair<int, QString> widest[] = {{1, "255"}, {3, "255"},       {4, "255"},
                                              {5, "255"}, {6, "Critical!"}, {6, "Changed!"},
                                              {7, "yes"}};
    // Starts with the icon column, since that width is taken from the room too.
    int used = kIconColumn;
    for (int column = 1; column < 8; ++column) {
        // The names' column is sized last, from whatever room the others leave.
        if (column == 2) continue;
        // The title's own hint is the floor; column 6 then takes the wider of "Critical!" and
        // "Changed!".
        int width = header->sectionSizeHint(column);
        for (const auto& [inColumn, text] : widest) {
            if (inColumn == column)
                width = std::max(width, metrics.horizontalAdvance(text) + margins);
        }
        list->setColumnWidth(column, width);
        used += width;
    }
    // Room is the list's width less both frame edges and a vertical scroll bar, whether or not one
    // shows.
    const int room = list->width() - 2 * list->frameWidth() -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // If the other columns leave less than the title needs, the names keep their title's width and
    // the list must scroll sideways.
    list->setColumnWidth(2, std::max(room - used, header->sectionSizeHint(2)));
}

void buildAttributePage(DiagPanel& d, QWidget* page) {
    d.listsmart = placed<QTreeWidget>(page, "listsmart", QRect(4, 4, 462, 142));
    // The list is flat, so no column of branch decoration is reserved.
    d.listsmart->setRootIsDecorated(false);
    d.listsmart->setUniformRowHeights(true);
    d.listsmart->setIconSize(QSize(16, 16));
    d.listsmart->setHeaderLabels(
        {"", "ID", "Attribute", "Value", "Worst", "Threshold", "Status", "Warranty"});
    // Titles of columns 3 to 7 are centred, as the handlers centre the row cells.
    for (int column = 3; column < 8; ++column)
        d.listsmart->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    // The longest names do not fit beside the values; cut in the middle, both their ends stay
    // readable (CURRENT_PE…TOR_COUNT), and the tooltip holds the whole name.
    d.listsmart->setTextElideMode(Qt::ElideMiddle);
    // With stretching off, the warranty column keeps its measured width and the names' column
    // takes the slack.
    d.listsmart->header()->setStretchLastSection(false);
    d.listsmart->header()->setSectionsMovable(false);
    // Grid lines between the cells.
    d.listsmart->setStyleSheet(
        "QTreeView::item { border-right: 1px solid rgb(218, 218, 218);"
        " border-bottom: 1px solid rgb(218, 218, 218); }");
    // Must follow the header labels and the placed geometry, since both the title hints and the
    // room come from them.
    sizeColumns(d.listsmart);
    d.cmdHistory = makeButton(page, "cmdHistory", "History...", QRect(376, 149, 90, 24),
                              "Show how the drive's attributes went over time");
    // Enabled only once a drive identity is shown.
    d.cmdHistory->setEnabled(false);
    // The NVMe list shares this page; the handlers show either it or listsmart.
    d.listnvme = buildNvmeList(page);
}

}  // namespace

// The returned struct holds only pointers; the widgets belong to their Qt parents, and the braces
// start every pointer and the choice count at zero.
DiagPanel buildDiagPanel(QWidget* area) {
    DiagPanel d{};
    d.FrameDiag = makePanelFrame(area, Panel::Diagnostics);
    QGroupBox* f = d.FrameDiag;

    d.Frame20 = makeFrame(f, "Frame20", " Select Drive ", QRect(8, 18, 476, 78));
    // The escaped literal shows two backslashes, a dot, a backslash and PhysicalDisk before the
    // disk number box.
    makeCaption(d.Frame20, "\\\\.\\PhysicalDisk", QRect(10, 31, 96, 18));
    d.phsmart =
        makeComboList(d.Frame20, "phsmart", QRect(108, 29, 52, 22), "Select a physical drive");
    d.Command31 = makeButton(d.Frame20, "Command31", ">", QRect(166, 28, 28, 24),
                             "Query S.M.A.R.T. status for selected disk");
    QFont bold = d.Command31->font();
    bold.setBold(true);
    d.Command31->setFont(bold);

    // Nested inside the Select Drive frame, right of the query button.
    d.Frame14 = makeFrame(d.Frame20, "Frame14", " Options ", QRect(206, 10, 112, 62));
    d.Option3 = placed<QRadioButton>(d.Frame14, "Option3", QRect(8, 17, 100, 20),
                                     "A quick read-only test to verify the disk integrity");
    d.Option3->setText("Quick test");
    // Quick test is the default choice.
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
    // Read/write starts disabled.
    d.Check1->setEnabled(false);
    makeCaption(d.Frame6, "Block size", QRect(8, 39, 60, 18));
    d.Combo4 = makeComboList(d.Frame6, "Combo4", QRect(72, 37, 60, 22), "Block size in sectors");
    // Block sizes double from 1 to 64 sectors; the default is found by its text, so 64 lands at
    // index 6.
    for (const char* size : {"1", "2", "4", "8", "16", "32", "64"}) d.Combo4->addItem(size);
    d.Combo4->setCurrentIndex(d.Combo4->findText("64"));

    d.SSTab1 = placed<QTabWidget>(f, "SSTab1", QRect(8, 98, 476, 203));
    // The pages are created without a parent; addTab gives them the tab widget as parent.
    auto* infoPage = new QWidget;
    auto* attributePage = new QWidget;
    d.SSTab1->addTab(infoPage, " Drive Info");
    d.SSTab1->addTab(attributePage, " S.M.A.R.T.");
    // Tabs are added in the order that kDriveInfoPage and kAttributePage number them.
    buildInfoPage(d, infoPage);
    buildAttributePage(d, attributePage);

    addPanelBanner(f);
    // Back and Next sit below the tab control, which ends at y 301.
    d.Command32 = makeButton(f, "Command32", "<< Back ", QRect(306, 305, 86, 27));
    d.Command33 = makeButton(f, "Command33", "Next >>", QRect(398, 305, 86, 27),
                             "Click to run the selected test");
    return d;
}

}  // namespace sectorama::ui
