// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing an image on the mount panel: the file system by the OEM-name rule, the size in MiB, the
// case-sensitive refusal of a truncated NTFS image, what a cancelled choice keeps, and what a
// sector of no known kind or a file that cannot be opened leaves.
#include <gtest/gtest.h>

#include <fstream>

#include "mount/mount_image.h"
#include "platform/virtual/virtual_platform.h"
#include "support/boot_sectors.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::BootKind;

struct MountPanelFixture {
    MountPanelFixture() {
        test::MachineBuilder(dir.path()).write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }
    // A sparse image of `bytes` bytes whose first sector is `sector`.
    std::string image(const std::string& name, const std::vector<uint8_t>& sector,
                      uint64_t bytes = 3 << 20) const {
        const fs::path file = dir / name;
        { std::ofstream create(file, std::ios::binary | std::ios::trunc); }
        fs::resize_file(file, bytes);
        test::writeAt(
            file, 0,
            std::vector<uint8_t>(sector.begin(),
                                 sector.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min<uint64_t>(bytes, sector.size()))));
        return file.string();
    }
    void choose(const std::string& path) {
        chooseMountImage(*platform, messages, details, model, path);
    }

    test::TempDir dir;
    std::unique_ptr<Platform> platform;
    test::ScriptedMessages messages;
    DetailRows details;
    MountImageModel model;
};

TEST(MountImage, TheFileSystemAndTheTruncatedNtfsRefusal) {
    struct Case {
        const char* name;
        BootKind kind;
        const char* file;
        const char* fileSystem;
        bool refused;
    };
    const Case cases[] = {
        {"FAT16", BootKind::Fat16, "fat16.RAWC", "FAT16", false},
        {"FAT32", BootKind::Fat32, "fat32.RAWC", "FAT32", false},
        {"truncated FAT32", BootKind::Fat32, "fat32.RAWT", "FAT32", false},
        {"complete NTFS", BootKind::Ntfs, "ntfs.RAWC", "NTFS", false},
        {"truncated NTFS", BootKind::Ntfs, "ntfs.RAWT", "NTFS", true},
        // The test of the name is exact: the same content named in lower case is mounted.
        {"truncated NTFS in lower case", BootKind::Ntfs, "ntfs.rawt", "NTFS", false},
        {"truncated NTFS, mixed case", BootKind::Ntfs, "ntfs.RAWt", "NTFS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountPanelFixture f;
        f.choose(f.image(c.file, test::bootSector(c.kind, 100000)));
        EXPECT_EQ(f.model.fileSystem, c.fileSystem);
        EXPECT_EQ(f.model.mountEnabled, !c.refused);
        EXPECT_EQ(f.model.detailsEnabled, !c.refused);
        EXPECT_FALSE(f.details.empty());
        EXPECT_EQ(f.model.sizeMiB, 3.0);
        if (c.refused) {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_EQ(f.messages.shown[0].text, "You can't mount a truncated\r\nNTFS image file!");
            EXPECT_EQ(f.messages.shown[0].icon, MsgIcon::Error);
        } else {
            EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
        }
    }
}

// A sector of no known kind empties the label and disables Mount (also after an NTFS image, so a
// truncated image is not refused as NTFS); its details are the sector decoded as FAT32.
TEST(MountImage, ASectorOfNoKindEmptiesTheLabelAndDisablesMount) {
    MountPanelFixture f;
    f.choose(f.image("first.RAWC", test::bootSector(BootKind::Ntfs, 1000)));
    for (const char* junk : {"junk.RAWT", "junk.RAWC"}) {
        SCOPED_TRACE(junk);
        f.choose(f.image(junk, test::bootSector(BootKind::Junk, 0)));
        EXPECT_EQ(f.model.fileSystem, "");
        EXPECT_FALSE(f.model.mountEnabled);
        EXPECT_TRUE(f.model.detailsEnabled);
        EXPECT_EQ(f.details.front().caption, "OEM name");
        EXPECT_TRUE(f.messages.shown.empty());
    }
    f.choose(f.image("fat.RAWC", test::bootSector(BootKind::Fat32, 7000)));
    EXPECT_EQ(f.model.fileSystem, "FAT32");
    EXPECT_TRUE(f.model.mountEnabled);
    EXPECT_TRUE(f.model.detailsEnabled);
}

TEST(MountImage, SizeInMiBAndAShortFile) {
    MountPanelFixture f;
    f.choose(
        f.image("half.RAWC", test::bootSector(BootKind::Fat32, 7000), 3 * (1 << 20) + (1 << 19)));
    EXPECT_EQ(f.model.sizeMiB, 3.5);
    // Shorter than a sector: decoded with zeros after its end.
    f.choose(f.image("tiny.RAWC", test::bootSector(BootKind::Ntfs, 7000), 100));
    EXPECT_EQ(f.model.fileSystem, "NTFS");
    EXPECT_EQ(f.model.sizeMiB, 100.0 / (1 << 20));
}

TEST(MountImage, ACancelledChoiceKeepsWhatWasFound) {
    MountPanelFixture f;
    f.choose(f.image("fat.RAWC", test::bootSector(BootKind::Fat32, 7000)));
    // Cancelled: the path is gone and both buttons are enabled; nothing else changes.
    f.choose("");
    EXPECT_EQ(f.model.imagePath, "");
    EXPECT_TRUE(f.model.mountEnabled);
    EXPECT_TRUE(f.model.detailsEnabled);
    EXPECT_EQ(f.model.fileSystem, "FAT32");
    EXPECT_EQ(f.model.sizeMiB, 3.0);
    EXPECT_TRUE(f.messages.shown.empty());
}

// A file that cannot be opened keeps nothing of the image before it: no file system, no size, no
// details, and neither Mount nor the details to click.
TEST(MountImage, AFileThatCannotBeOpenedForgetsTheImageBefore) {
    MountPanelFixture f;
    f.choose(f.image("fat.RAWC", test::bootSector(BootKind::Fat32, 7000)));
    const std::string missing = (f.dir / "gone.RAWC").string();
    f.choose(missing);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text,
              "Error opening the FILE.\r\nClose some applications and try again.");
    EXPECT_EQ(f.model.imagePath, missing);
    EXPECT_EQ(f.model.fileSystem, "");
    EXPECT_EQ(f.model.sizeMiB, std::nullopt);
    EXPECT_TRUE(f.details.empty());
    EXPECT_FALSE(f.model.mountEnabled);
    EXPECT_FALSE(f.model.detailsEnabled);
}

TEST(MountImage, DetailsTitle) {
    EXPECT_EQ(imageDetailsTitle(R"(C:\img\sys.RAWC)"),
              R"(File System Details Image file C:\img\sys.RAWC)");
}

}  // namespace
}  // namespace sectorama
