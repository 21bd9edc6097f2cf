// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/window_slots.h"

namespace sectorama::ui {
namespace {

// Looked up by the enum's numeric value, so the names follow the enum's declaration order; the
// size is kClosingOrder's count.
constexpr std::array<const char*, kClosingOrder.size()> kSlotNames{
    "About",   "CreateImage", "Disk2Disk",    "frmBoot",        "frmMBRBR",
    "FrmTest", "FSDetails",   "RestoreImage", "frmSmartHistory"};

}  // namespace

const char* slotName(WindowSlot slot) {
    return kSlotNames[static_cast<std::size_t>(slot)];
}

// A linear, case-sensitive exact match over every slot; an unknown name gives no slot.
std::optional<WindowSlot> slotNamed(const QString& name) {
    for (WindowSlot slot : kClosingOrder) {
        if (name == QLatin1String(slotName(slot))) return slot;
    }
    return std::nullopt;
}

void WindowSlots::setFactory(WindowSlot slot, Factory factory) {
    factories_[index(slot)] = std::move(factory);
}

QWidget* WindowSlots::window(WindowSlot slot) const {
    // QPointer reads null once the window is deleted, so a closed window reads as not loaded.
    return windows_[index(slot)].data();
}

void WindowSlots::hold(WindowSlot slot, QWidget* window) {
    windows_[index(slot)] = window;
}

// A loaded window is returned as is; otherwise the factory's result is held, and a null result
// leaves the slot empty.
QWidget* WindowSlots::load(WindowSlot slot) {
    if (QWidget* loaded = window(slot)) return loaded;
    const Factory& factory = factories_[index(slot)];
    if (!factory) return nullptr;
    QWidget* created = factory();
    hold(slot, created);
    return created;
}

void WindowSlots::closeAll() {
    for (WindowSlot slot : kClosingOrder) {
        // A window whose close is refused stays in its slot.
        if (QWidget* loaded = window(slot)) loaded->close();
    }
}

}  // namespace sectorama::ui
