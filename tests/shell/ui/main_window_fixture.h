// SPDX-License-Identifier: GPL-3.0-or-later
// A main window on a virtual machine made for the test, with scripted message boxes and file
// dialogs, and a program end that is only counted.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/virtual/virtual_platform.h"
#include "shell/ui/frm_main.h"
#include "support/forwarding_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama::test {

// Two disks; c: is the first partition of disk 0.
inline void twoDiskMachine(MachineBuilder& machine) {
    machine.addDisk(0, 8192, {{0x07, 2048, 4096}});
    machine.addDisk(1, 8192);
    machine.addPartitionVolume('c', 0, 1, {{"label", "SYSTEM"}, {"fs", "NTFS"}});
}

// Clicks the button the first time the events run while `when` (the button itself by default)
// is enabled: inside a run, that is its first pump after the run enabled its Abort button.
inline void clickWhenEnabled(QAbstractButton* button, QWidget* when = nullptr) {
    if (when == nullptr) when = button;
    auto* timer = new QTimer(button);
    QObject::connect(timer, &QTimer::timeout, button, [button, when, timer] {
        if (!when->isEnabled()) return;
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    timer->start(0);
}

// A platform over the machine's that a test can make refuse chosen calls once the window has
// started: a disk refused from the start would end the program at start-up, before the test
// reaches what it is about.
class OwningForwardingPlatform final : public ForwardingPlatform {
  public:
    explicit OwningForwardingPlatform(std::unique_ptr<Platform> inner)
        : ForwardingPlatform(*inner), owned_(std::move(inner)) {}

  private:
    std::unique_ptr<Platform> owned_;
};

class MainWindowFixture {
  public:
    // wrap: puts a double around the machine's platform (the window gets what it returns).
    using PlatformWrap = std::function<std::unique_ptr<Platform>(std::unique_ptr<Platform>)>;

    explicit MainWindowFixture(
        const std::function<void(MachineBuilder&)>& configure = twoDiskMachine, bool startUp = true,
        const PlatformWrap& wrap = {}) {
        MachineBuilder machine(dir.path());
        configure(machine);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        if (!loaded.platform) qFatal("machine refused: %s", loaded.error.c_str());
        platform = std::move(loaded.platform);
        if (wrap) platform = wrap(std::move(platform));
        window = std::make_unique<ui::frmMain>(*platform, messages, dialogs);
        window->setProgramEnd([this](int) { ++programEnds; });
        if (startUp) window->startUp();
    }

    template <typename T = QWidget>
    T* find(const char* name) const {
        T* found = window->findChild<T*>(name);
        if (found == nullptr) qFatal("no control named %s of the expected kind", name);
        return found;
    }

    void click(const char* name) const {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }

    // The text a label or a text box shows.
    QString shownText(const char* name) const {
        if (auto* label = window->findChild<QLabel*>(name)) return label->text();
        return find<QLineEdit>(name)->text();
    }

    QStringList entries(const char* listName) const {
        QStringList items;
        const auto* list = find<QComboBox>(listName);
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        return items;
    }

    std::string events() const {
        std::ifstream in(dir / "events.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempDir dir;
    std::unique_ptr<Platform> platform;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<ui::frmMain> window;
    int programEnds = 0;
};

// The wrap that puts an OwningForwardingPlatform around the machine's, reachable through `out`.
inline MainWindowFixture::PlatformWrap refusableLater(ForwardingPlatform*& out) {
    return [&out](std::unique_ptr<Platform> inner) -> std::unique_ptr<Platform> {
        auto wrapped = std::make_unique<OwningForwardingPlatform>(std::move(inner));
        out = wrapped.get();
        return wrapped;
    };
}

}  // namespace sectorama::test
