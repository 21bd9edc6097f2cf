#include "diskcopy/ui/disk_copy_panel_handlers.h"

#include <QCoreApplication>
#include <array>

#include "diskcopy/ui/disk2disk_window.h"
#include "shell/ui/fields_first_messages.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

// One side's controls and the core's values they show; source and destination alike.
struct SideControls {
    QComboBox* DiskCopyPanel::*list;
    std::string sectorama::DiskCopyPanel::*number;
    std::array<QLineEdit * DiskCopyPanel::*, 4>
        texts;  // cylinders, heads, sectors per track, total
    QLabel* DiskCopyPanel::*size;
    QGroupBox* DiskCopyPanel::*frame;
    DiskValues sectorama::DiskCopyPanel::*values;
};

const std::array<SideControls, 2> kSides{{
    {&DiskCopyPanel::Phsource,
     &sectorama::DiskCopyPanel::Phsource,
     {&DiskCopyPanel::txtscyl, &DiskCopyPanel::txtshead, &DiskCopyPanel::txtssect,
      &DiskCopyPanel::txtstot},
     &DiskCopyPanel::Label47,
     &DiskCopyPanel::Frame15,
     &sectorama::DiskCopyPanel::source},
    {&DiskCopyPanel::Phdestination,
     &sectorama::DiskCopyPanel::Phdestination,
     {&DiskCopyPanel::txtdcyl, &DiskCopyPanel::txtdhead, &DiskCopyPanel::txtdsect,
      &DiskCopyPanel::txtdtot},
     &DiskCopyPanel::Label48,
     &DiskCopyPanel::Frame18,
     &sectorama::DiskCopyPanel::destination},
}};

constexpr std::array<std::string DiskValues::*, 4> kValueTexts{&DiskValues::cyl, &DiskValues::head,
                                                               &DiskValues::sect, &DiskValues::tot};

void showFields(DiskCopyPanel& controls, const sectorama::DiskCopyPanel& fields) {
    for (const SideControls& side : kSides) {
        const DiskValues& values = fields.*side.values;
        for (std::size_t i = 0; i < kValueTexts.size(); ++i) {
            (controls.*side.texts[i])->setText(QString::fromStdString(values.*kValueTexts[i]));
        }
        (controls.*side.size)->setText(QString::fromStdString(values.size));
        (controls.*side.frame)->setTitle(QString::fromStdString(values.frame));
    }
    controls.Command27->setEnabled(fields.Command27);
}

// One core step on the panel's fields, then the fields shown; its boxes show over them too.
template <typename Step>
void onFields(frmMain& main, Step step) {
    sectorama::DiskCopyPanel fields = diskCopyPanelFields(main.diskCopyPanel);
    const auto show = [&main, &fields] { showFields(main.diskCopyPanel, fields); };
    FieldsFirstMessages messages(main.messages(), show);
    step(fields, messages);
    show();
}

void next(frmMain& main) {
    if (!diskCopyNext(main.platform(), main.messages(), diskCopyPanelFields(main.diskCopyPanel)))
        return;
    main.showWindow(WindowSlot::Disk2Disk);
    QCoreApplication::processEvents();
}

}  // namespace

sectorama::DiskCopyPanel diskCopyPanelFields(const DiskCopyPanel& controls) {
    sectorama::DiskCopyPanel fields;
    for (const SideControls& side : kSides) {
        fields.*side.number = (controls.*side.list)->currentText().toStdString();
        DiskValues& values = fields.*side.values;
        for (std::size_t i = 0; i < kValueTexts.size(); ++i) {
            values.*kValueTexts[i] = (controls.*side.texts[i])->text().toStdString();
        }
        values.size = (controls.*side.size)->text().toStdString();
        values.frame = (controls.*side.frame)->title().toStdString();
    }
    fields.Command27 = controls.Command27->isEnabled();
    return fields;
}

void wireDiskCopyPanel(frmMain& main) {
    DiskCopyPanel& controls = main.diskCopyPanel;
    QObject::connect(controls.Command25, &QAbstractButton::clicked, &main, main.caught([&main] {
        onFields(main, [&main](auto& fields, Messages& messages) {
            showSourceValues(main.platform(), messages, fields);
        });
    }));
    QObject::connect(controls.Command26, &QAbstractButton::clicked, &main, main.caught([&main] {
        onFields(main, [&main](auto& fields, Messages& messages) {
            showDestinationValues(main.platform(), messages, fields);
        });
    }));
    QObject::connect(controls.Command27, &QAbstractButton::clicked, &main,
                     main.caught([&main] { next(main); }));
    main.windows().setFactory(WindowSlot::Disk2Disk, [&main] { return new Disk2Disk(main); });
}

}  // namespace sectorama::ui
