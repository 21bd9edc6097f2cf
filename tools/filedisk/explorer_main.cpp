// SPDX-License-Identifier: GPL-3.0-or-later
// explorer for Linux: opens the folder of a letter that filedisk mounted, with the desktop's file
// manager (xdg-open).
//   explorer x:
// The mount panel starts it right after filedisk without waiting, so it waits a while
// (SECTORAMA_EXPLORER_WAIT_MS, 10 s by default) for the letter to be mounted.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "drive_letters.h"
#include "mount_record.h"
#include "platform/common/tool_packages.h"

namespace {

std::chrono::milliseconds waitLimit() {
    const char* text = std::getenv("SECTORAMA_EXPLORER_WAIT_MS");
    if (text == nullptr) return std::chrono::milliseconds(10000);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return std::chrono::milliseconds(end != text && value >= 0 ? value : 10000);
}

}  // namespace

int main(int argc, char** argv) {
    const auto letter = argc == 2 ? filedisk::parseLetter(argv[1]) : std::nullopt;
    if (!letter) {
        std::cerr << "usage: explorer x:\n";
        return 2;
    }
    const filedisk::Places places = filedisk::Places::fromEnvironment();
    const auto deadline = std::chrono::steady_clock::now() + waitLimit();
    std::optional<filedisk::MountRecord> record;
    while (!(record = filedisk::readRecord(places.record(*letter))) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!record) {
        std::cerr << "explorer: " << *letter << ": is not mounted\n";
        return 1;
    }
    const std::string dir = record->mountPoint.string();
    ::execlp("xdg-open", "xdg-open", dir.c_str(), static_cast<char*>(nullptr));
    std::cerr << "explorer: " << sectorama::toolNotStartedText("xdg-open") << " (to show " << dir
              << ")\n";
    return 1;
}
