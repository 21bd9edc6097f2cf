// SPDX-License-Identifier: GPL-3.0-or-later
// The windows that live beside the main window, in the order in which closing the program
// closes them. Each slot holds the window while it exists; a closed window is deleted, so an
// empty slot means the window is not loaded.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace sectorama::ui {

enum class WindowSlot {
    About,
    CreateImage,
    Disk2Disk,
    frmBoot,
    frmMBRBR,
    FrmTest,
    FSDetails,
    RestoreImage,
    frmSmartHistory
};

inline constexpr std::array kClosingOrder{
    WindowSlot::About,     WindowSlot::CreateImage,  WindowSlot::Disk2Disk,
    WindowSlot::frmBoot,   WindowSlot::frmMBRBR,     WindowSlot::FrmTest,
    WindowSlot::FSDetails, WindowSlot::RestoreImage, WindowSlot::frmSmartHistory};

// The window's object name, which is also its slot's name ("About" for the About window).
const char* slotName(WindowSlot slot);
std::optional<WindowSlot> slotNamed(const QString& name);

class WindowSlots {
  public:
    // Builds the window of a slot when it is not loaded; set by whoever owns that window.
    using Factory = std::function<QWidget*()>;

    void setFactory(WindowSlot slot, Factory factory);

    // The loaded window of the slot, or nullptr.
    QWidget* window(WindowSlot slot) const;
    // Puts a window into its slot (the slot forgets it when it is deleted).
    void hold(WindowSlot slot, QWidget* window);
    // The loaded window, or a new one from the factory (nullptr when there is none); not shown.
    QWidget* load(WindowSlot slot);

    // Closes every loaded window in the closing order; each runs its own close handling.
    void closeAll();

  private:
    static std::size_t index(WindowSlot slot) { return static_cast<std::size_t>(slot); }
    std::array<QPointer<QWidget>, kClosingOrder.size()> windows_;
    std::array<Factory, kClosingOrder.size()> factories_;
};

}  // namespace sectorama::ui
