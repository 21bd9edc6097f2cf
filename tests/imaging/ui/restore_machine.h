// SPDX-License-Identifier: GPL-3.0-or-later
// A main window on a machine with restore destinations of each kind, and image files made on
// demand, for the tests of the restore panel and RestoreImage.
#pragma once

#include "shell/ui/drive_list_box.h"
#include "shell/ui/main_window_fixture.h"
#include "support/boot_sectors.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"

namespace sectorama::test {

inline constexpr uint64_t kVolumeSectors = 512;
inline constexpr uint8_t kOldByte = 0x5A;

struct Destination {
    char letter;
    BootKind kind;
    uint64_t statedSectors;
    std::map<std::string, std::string> keys;
};

// c: holds no file system and is the drive list's first entry, so that every other choice is a
// change. Each volume is 512 sectors of 0x5A behind a boot sector stating its own size.
inline const std::vector<Destination> kDestinations{
    {'c', BootKind::Junk, 0, {{"label", "EMPTY"}}},
    {'d', BootKind::Ntfs, 1000, {{"label", "BIG"}}},
    {'e', BootKind::Ntfs, 200, {{"label", "SMALL"}}},
    {'f', BootKind::Fat32, 300, {{"label", "DATA"}}},
    {'g', BootKind::Fat16, 300, {{"label", "OLD"}}},
    {'h', BootKind::Ntfs, 200, {{"label", "LOCKED"}, {"open", "denied"}}},
};

inline const Destination& destinationOf(char letter) {
    for (const Destination& d : kDestinations) {
        if (d.letter == letter) return d;
    }
    qFatal("no destination %c:", letter);
}

inline std::filesystem::path volumeImage(const std::filesystem::path& dir, char letter) {
    return dir / "volumes" / (std::string(1, letter) + ".img");
}

inline void restoreMachine(MachineBuilder& machine, bool safeMode) {
    std::filesystem::create_directories(machine.dir() / "volumes");
    for (const Destination& d : kDestinations) {
        const auto image = volumeImage(machine.dir(), d.letter);
        std::ofstream(image, std::ios::binary)
            .write(std::vector<char>(kVolumeSectors * 512, static_cast<char>(kOldByte)).data(),
                   kVolumeSectors * 512);
        writeAt(image, 0, bootSector(d.kind, d.statedSectors));
        auto keys = d.keys;
        keys["fs"] = fsNameOf(d.kind);
        machine.addImageVolume(d.letter, image, keys);
    }
    if (safeMode) machine.setMachine("safe_mode", "yes");
}

class RestoreFixture : public MainWindowFixture {
  public:
    // wrap: a double around the machine's platform; more: volumes of the test's own after the
    // destinations above.
    explicit RestoreFixture(bool safeMode = false, const PlatformWrap& wrap = {},
                            const std::function<void(MachineBuilder&)>& more = {})
        : MainWindowFixture(
              [safeMode, more](MachineBuilder& m) {
                  restoreMachine(m, safeMode);
                  if (more) more(m);
              },
              true, wrap) {
        click("Command17");
    }

    // Picks the destination in drvDrive2 by its letter.
    void chooseDestination(char letter) const {
        auto* list = find<ui::DriveListBox>("drvDrive2");
        const int index = list->findText(QString(QChar(letter)) + ":", Qt::MatchStartsWith);
        if (index < 0) qFatal("no drive %c:", letter);
        list->setCurrentIndex(index);
    }

    // An image file of `sectors` patterned sectors whose sector 0 states the kind and size. An
    // NTFS image gets an allocation that uses what it holds of its file system, so that it is
    // taken for whole, and, when it is complete, the copy of its boot sector after it.
    std::string makeImage(const std::string& name, BootKind kind, uint64_t statedSectors,
                          uint64_t sectors) const {
        const auto file = dir / name;
        writePatternImage(file, sectors, sectors);
        writeAt(file, 0, bootSector(kind, statedSectors));
        if (kind == BootKind::Ntfs) {
            writeNtfsAllocation(file, statedSectors, std::min(sectors, statedSectors) / 8);
            if (sectors > statedSectors) writeAt(file, statedSectors * 512, readAt(file, 0, 512));
        }
        return file.string();
    }

    // Browses for the image; the dialog answers with `path`.
    void chooseImage(const std::string& path) {
        dialogs.answers.push_back(path);
        click("Command22");
    }

    bool nextEnabled() const { return find("Command24")->isEnabled(); }

    std::vector<uint8_t> volume(char letter, uint64_t sector, uint64_t count) const {
        return readAt(volumeImage(dir.path(), letter), sector * 512, count * 512);
    }
    std::vector<uint8_t> image(const std::string& path, uint64_t sector, uint64_t count) const {
        return readAt(path, sector * 512, count * 512);
    }
};

}  // namespace sectorama::test
