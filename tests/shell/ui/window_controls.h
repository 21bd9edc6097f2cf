// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching the controls of a window beside the main window by their names, for the tests of the
// operation windows.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <cstdint>
#include <vector>

namespace sectorama::test {

template <typename T = QWidget>
T* control(const QWidget* window, const char* name) {
    T* found = window->findChild<T*>(name);
    if (found == nullptr) qFatal("no control named %s of the expected kind", name);
    return found;
}

inline void clickControl(const QWidget* window, const char* name) {
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}

// An operation window between runs: its start button and Exit enabled, Abort disabled.
inline bool operationIdle(const QWidget* window, const char* startName) {
    return control(window, startName)->isEnabled() && control(window, "Command3")->isEnabled() &&
           !control(window, "Command4")->isEnabled();
}

// Closed windows delete themselves later; this makes it now.
inline void deleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline std::vector<uint8_t> filledSectors(uint64_t sectors, uint8_t byte) {
    return std::vector<uint8_t>(sectors * 512, byte);
}

}  // namespace sectorama::test
