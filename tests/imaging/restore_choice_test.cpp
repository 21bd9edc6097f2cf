// SPDX-License-Identifier: GPL-3.0-or-later
// The restore panel's choices: what the destination and the image are taken for.
#include <gtest/gtest.h>

#include <fstream>

#include "device/open_modes.h"
#include "imaging/restore_choice.h"
#include "platform/virtual/virtual_platform.h"
#include "support/boot_sectors.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"
#include "support/throwing_platform.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::ScriptedMessages;
using test::TempDir;

using Kind = test::BootKind;
using test::bootSector;

struct Panel {
    Panel() {
        MachineBuilder machine(dir.path());
        const std::pair<char, Kind> volumes[] = {
            {'c', Kind::Ntfs}, {'d', Kind::Fat32}, {'e', Kind::Fat16}};
        for (const auto& [letter, kind] : volumes) {
            const auto image = dir / (std::string(1, letter) + ".img");
            std::ofstream(image, std::ios::binary).close();
            std::filesystem::resize_file(image, 64 * 512);
            test::writeAt(image, 0, bootSector(kind, 30000000 + static_cast<uint64_t>(letter)));
            machine.addImageVolume(letter, image, {{"fs", test::fsNameOf(kind)}});
        }
        std::ofstream(dir / "raw.img", std::ios::binary).close();
        std::filesystem::resize_file(dir / "raw.img", 64 * 512);
        machine.addImageVolume('f', dir / "raw.img", {{"fs", "RAW"}});
        machine.addImageVolume('g', dir / "raw.img", {{"open", "denied"}, {"fs", "NTFS"}});
        machine.write();
        platform = std::make_unique<test::ThrowingPlatform>(
            std::move(loadVirtualMachine(dir.path().string()).platform));
    }
    void destination(const std::string& drive) {
        chooseRestoreDestination(*platform, messages, choice, drive, details);
    }
    void image(const std::string& path) {
        chooseRestoreImage(*platform, messages, choice, path, details);
    }
    const RestoreDestination& chosenDestination() const { return choice.plan.destination; }
    const ImageInfo& chosenImage() const { return choice.plan.image; }
    // An image file of the kind, `bytes` long.
    std::string imageFile(Kind kind, uint64_t sectors, uint64_t bytes) {
        const auto file = dir / ("image" + std::to_string(++images) + ".RAWC");
        std::ofstream(file, std::ios::binary).close();
        std::filesystem::resize_file(file, bytes);
        test::writeAt(file, 0, bootSector(kind, sectors));
        return file.string();
    }

    TempDir dir;
    int images = 0;
    std::unique_ptr<test::ThrowingPlatform> platform;
    ScriptedMessages messages;
    RestoreChoice choice;
    DetailRows details;
};

TEST(RestoreChoice, TheDestinationsVolumeKindAndSize) {
    const std::string openError =
        "Error opening the drive.\r\nClose some applications and try again.";
    struct Case {
        const char* drive;
        bool resolved;
        VolumeKind kind;
        int64_t size;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"c:", true, VolumeKind::Ntfs, 30000099, {}},
        {"d:", true, VolumeKind::Fat32, 30000100, {}},
        {"e:", true, VolumeKind::Fat, 30000101, {}},
        // None of the three kinds: kind and size stay as they were.
        {"f:", true, VolumeKind::Fat, 12345, {}},
        // Unreadable: the decoding goes on with the zeros it has, which state a size of 0.
        {"g:", true, VolumeKind::Ntfs, 0, {openError}},
        // No such drive: nothing to resolve, nothing decoded.
        {"q:", false, VolumeKind::Fat, 12345, {openError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        Panel p;
        p.choice.plan.destination.kind = VolumeKind::Fat;
        p.choice.plan.destination.fileSystemSectors = 12345;
        p.destination(c.drive);
        EXPECT_EQ(p.chosenDestination().drive, c.drive);
        EXPECT_EQ(p.chosenDestination().volume.has_value(), c.resolved);
        if (c.resolved) {
            EXPECT_TRUE(p.chosenDestination().volume->sameDevice(
                *p.platform->identify(std::string(R"(\\.\)") + c.drive)));
        }
        EXPECT_EQ(p.chosenDestination().kind, c.kind);
        EXPECT_EQ(p.chosenDestination().fileSystemSectors, c.size);
        EXPECT_EQ(p.messages.texts(), c.messages);
        EXPECT_EQ(p.platform->openHandles(), 0);
    }
}

TEST(RestoreChoice, TheImagesKindSizeAndLength) {
    struct Case {
        const char* name;
        Kind kind;
        VolumeKind shown;
        int64_t size;
    };
    const Case cases[] = {
        {"NTFS", Kind::Ntfs, VolumeKind::Ntfs, 20000000},
        {"FAT32", Kind::Fat32, VolumeKind::Fat32, 20000000},
        {"FAT16", Kind::Fat16, VolumeKind::Fat, 20000000},
        // The kind stays, the size is what was decoded.
        {"no file system", Kind::Junk, VolumeKind::Fat32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.choice.plan.image.kind = VolumeKind::Fat32;
        const uint64_t bytes = 5ull << 30;  // over 4 GiB, sparse
        const std::string file = p.imageFile(c.kind, 20000000, bytes);
        p.image(file);
        EXPECT_EQ(p.chosenImage().path, file);
        EXPECT_EQ(p.chosenImage().kind, c.shown);
        EXPECT_EQ(p.chosenImage().fileSystemSectors, c.size);
        EXPECT_EQ(p.chosenImage().fileBytes, bytes);
        EXPECT_EQ(p.chosenImage().sectors(), int64_t{10} << 20);
        EXPECT_TRUE(p.chosenImage().complete());
        EXPECT_EQ(p.platform->openHandles(), 0);
    }
}

// The sectors of a file with a last partial sector, and the name that makes an image complete.
TEST(RestoreChoice, TheImagesSectorsAndName) {
    for (const auto& [bytes, sectors] : {std::pair<uint64_t, int64_t>{0, 0},
                                         {511, 1},
                                         {256, 0},  // a half rounds to the even neighbour
                                         {768, 2},
                                         {1024, 2}}) {
        ImageInfo image;
        image.fileBytes = bytes;
        EXPECT_EQ(image.sectors(), sectors) << bytes;
    }
    for (const auto& [path, complete] : {std::pair<const char*, bool>{"c.RAWC", true},
                                         {"c.rawc", true},
                                         {"c.RawC", true},
                                         {"c.RAWT", false},
                                         {"RAWC.img", false},
                                         {"", false}}) {
        ImageInfo image;
        image.path = path;
        EXPECT_EQ(image.complete(), complete) << path;
    }
}

// Each choice runs the check: an image chosen before its destination has no match yet.
TEST(RestoreChoice, EachChoiceRunsTheCheck) {
    Panel p;
    const std::string file = p.imageFile(Kind::Ntfs, 30000000, 1 << 20);
    p.image(file);
    EXPECT_EQ(p.messages.texts(), (std::vector<std::string>{"No FS match!"}));
    EXPECT_FALSE(p.choice.nextEnabled);
    p.destination("c:");  // NTFS of 30,000,099 sectors: larger, fine
    EXPECT_TRUE(p.choice.nextEnabled);
    p.destination("d:");
    EXPECT_FALSE(p.choice.nextEnabled);
    EXPECT_EQ(p.messages.texts().back(), "No FS match!");

    // A file that cannot be opened: the new path shows, the rest of the choice stays.
    p.destination("c:");
    const uint64_t bytes = p.chosenImage().fileBytes;
    p.image((p.dir / "missing.RAWC").string());
    EXPECT_EQ(p.messages.texts().back(),
              "Error opening the FILE.\r\nClose some applications and try again.");
    EXPECT_EQ(p.chosenImage().path, (p.dir / "missing.RAWC").string());
    EXPECT_EQ(p.chosenImage().kind, VolumeKind::Ntfs);
    EXPECT_EQ(p.chosenImage().fileBytes, bytes);
    EXPECT_TRUE(p.choice.nextEnabled);
}

// An image that another run holds (a restore opens it without sharing) is said to be in use, not
// taken for a file without a file system or for one that other programs keep open.
TEST(RestoreChoice, AnImageThatAnotherRunHoldsIsSaidToBeInUse) {
    Panel p;
    p.destination("c:");
    const std::string file = p.imageFile(Kind::Ntfs, 30000000, 1 << 20);
    OpenResult held = openDevice(*p.platform, file, OpenMode::modeImageOpen);
    ASSERT_TRUE(held.ok());
    p.messages = {};
    EXPECT_FALSE(chooseRestoreImage(*p.platform, p.messages, p.choice, file, p.details));
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, fileInUseText(file));
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(p.choice.nextEnabled);

    held.handle->close();
    p.messages = {};
    EXPECT_TRUE(chooseRestoreImage(*p.platform, p.messages, p.choice, file, p.details));
    EXPECT_TRUE(p.messages.shown.empty()) << p.messages.texts().front();
    EXPECT_TRUE(p.choice.nextEnabled);
}

}  // namespace
}  // namespace sectorama
