// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskcopy/ui/disk_copy_panel_handlers.h"

#include <QCoreApplication>
#include <array>

#include "diskcopy/ui/disk2disk_window.h"
#include "shell/ui/fields_first_messages.h"
#include "shell/ui/main_host.h"
#include "transfer/text_count.h"

namespace sectorama::ui {
namespace {

// One side's controls and the core's side they show; source and destination alike.
struct SideControls {
    QComboBox* DiskCopyPanel::*list;
    std::array<QLineEdit * DiskCopyPanel::*, 4>
        texts;  // cylinders, heads, sectors per track, total
    QLabel* DiskCopyPanel::*size;
    QGroupBox* DiskCopyPanel::*frame;
    std::optional<DiskFacts> DiskCopyPanel::*facts;
    CopySide DiskCopyChoice::*side;
    void (*fetch)(Platform&, Messages&, DiskCopyChoice&);
};

const SideControls kSource{&DiskCopyPanel::Phsource,
                           {&DiskCopyPanel::txtscyl, &DiskCopyPanel::txtshead,
                            &DiskCopyPanel::txtssect, &DiskCopyPanel::txtstot},
                           &DiskCopyPanel::Label47,
                           &DiskCopyPanel::Frame15,
                           &DiskCopyPanel::sourceFacts,
                           &DiskCopyChoice::source,
                           showSourceValues};
const SideControls kDestination{&DiskCopyPanel::Phdestination,
                                {&DiskCopyPanel::txtdcyl, &DiskCopyPanel::txtdhead,
                                 &DiskCopyPanel::txtdsect, &DiskCopyPanel::txtdtot},
                                &DiskCopyPanel::Label48,
                                &DiskCopyPanel::Frame18,
                                &DiskCopyPanel::destinationFacts,
                                &DiskCopyChoice::destination,
                                showDestinationValues};

QString number(int64_t value) {
    return QString::number(value);
}

// The total fields hold the counts the check compares and the copy takes; an empty field is no
// count. The destination's can be typed over, so the number is read back from its text.
std::optional<int64_t> totalIn(const QLineEdit& field) {
    const std::string text = field.text().toStdString();
    if (text.empty()) return std::nullopt;
    return countFromText(text);
}

CopySide sideOf(const DiskCopyPanel& controls, const SideControls& side) {
    return {(controls.*side.list)->currentText().toStdString(), controls.*side.facts,
            totalIn(*(controls.*side.texts[3]))};
}

// The values fetched for a side.
void showSide(DiskCopyPanel& controls, const SideControls& side, const DiskFacts& facts) {
    const DiskGeometry& g = facts.geometry;
    const std::array<QString, 4> values{number(g.cylinders), number(g.tracksPerCylinder),
                                        number(g.sectorsPerTrack), number(facts.totalSectors)};
    for (std::size_t i = 0; i < values.size(); ++i) (controls.*side.texts[i])->setText(values[i]);
    (controls.*side.size)->setText(QString::fromStdString(diskSizeText(facts)));
    (controls.*side.frame)->setTitle(QString::fromStdString(geometryCaption(facts.number)));
}

// A ">" button: the side's values fetched, then the check; its boxes show over the new values.
void fetchSide(MainHost& main, DiskCopyPanel& controls, const SideControls& side) {
    DiskCopyChoice choice = diskCopyChoice(controls);
    const CopySide& fetched = choice.*side.side;
    // Without a disk number nothing is fetched, and the fields stay as they are.
    const bool fetches = !fetched.number.empty();
    const auto show = [&controls, &side, &choice, &fetched, fetches] {
        if (fetches && fetched.facts) {
            showSide(controls, side, *fetched.facts);
            controls.*side.facts = fetched.facts;
        }
        controls.Command27->setEnabled(choice.nextEnabled);
    };
    FieldsFirstMessages messages(main.messages(), show);
    side.fetch(main.platform(), messages, choice);
    show();
}

void next(MainHost& main, const DiskCopyPanel& controls) {
    if (!diskCopyNext(main.platform(), main.messages(), diskCopyChoice(controls))) return;
    main.showWindow(WindowSlot::Disk2Disk);
    QCoreApplication::processEvents();
}

}  // namespace

DiskCopyChoice diskCopyChoice(const DiskCopyPanel& controls) {
    return {sideOf(controls, kSource), sideOf(controls, kDestination),
            controls.Command27->isEnabled()};
}

void wireDiskCopyPanel(MainHost& main, DiskCopyPanel& controls) {
    QObject::connect(controls.Command25, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &controls] { fetchSide(main, controls, kSource); }));
    QObject::connect(controls.Command26, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &controls] { fetchSide(main, controls, kDestination); }));
    QObject::connect(controls.Command27, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &controls] { next(main, controls); }));
    main.windows().setFactory(WindowSlot::Disk2Disk,
                              [&main, &controls] { return new Disk2Disk(main, controls); });
}

}  // namespace sectorama::ui
