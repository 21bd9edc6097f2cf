// SPDX-License-Identifier: GPL-3.0-or-later
// A main window on a machine with three disks of small geometries, its disk copy panel shown,
// for the tests of the panel and Disk2Disk.
#pragma once

#include <QComboBox>
#include <QGroupBox>

#include "shell/ui/main_window_fixture.h"
#include "support/sector_pattern.h"

namespace sectorama::test {

inline constexpr uint64_t kDiskSectors = 256;
inline constexpr uint8_t kOldByte = 0x5A;

// Disk 0: 2 x 4 x 17 = 136 sectors of the pattern; disk 1: 3 x 4 x 17 = 204 sectors of 0x5A;
// disk 2: 1 x 4 x 17 = 68 sectors. Each image holds 256 sectors.
inline void copyMachine(MachineBuilder& machine, bool safeMode) {
    machine.addDisk(0, kDiskSectors, {}, {{"geometry", "2/4/17"}});
    machine.addDisk(1, kDiskSectors, {}, {{"geometry", "3/4/17"}});
    machine.addDisk(2, kDiskSectors, {}, {{"geometry", "1/4/17"}});
    writePatternImage(machine.diskImage(0), kDiskSectors, kDiskSectors);
    writeAt(machine.diskImage(1), 0, std::vector<uint8_t>(kDiskSectors * 512, kOldByte));
    if (safeMode) machine.setMachine("safe_mode", "yes");
}

class DiskCopyFixture : public MainWindowFixture {
  public:
    explicit DiskCopyFixture(bool safeMode = false)
        : MainWindowFixture([safeMode](MachineBuilder& m) { copyMachine(m, safeMode); }) {
        click("Command18");
    }

    // Picks a disk number in Phsource or Phdestination.
    void choose(const char* list, const QString& number) const {
        auto* box = find<QComboBox>(list);
        const int index = box->findText(number);
        if (index < 0) qFatal("no disk %s in %s", qPrintable(number), list);
        box->setCurrentIndex(index);
    }

    bool nextEnabled() const { return find("Command27")->isEnabled(); }

    std::vector<uint8_t> disk(int n, uint64_t sector, uint64_t count) const {
        return readAt(dir / ("disks/disk" + std::to_string(n) + ".img"), sector * 512, count * 512);
    }
};

}  // namespace sectorama::test
