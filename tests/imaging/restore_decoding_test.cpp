// The restore panel's choices: what the destination and the image are taken for.
#include <gtest/gtest.h>

#include <fstream>

#include "imaging/restore_decoding.h"
#include "platform/virtual/virtual_platform.h"
#include "support/boot_sectors.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::ScriptedMessages;
using test::TempDir;

using Kind = test::BootKind;
using test::bootSector;

// Each Panel builds its own virtual machine in a temporary directory and holds the panel fields,
// state and handles that the two choice functions read and write, so no two cases share anything.
struct Panel {
    Panel() {
        MachineBuilder machine(dir.path());
        // Each volume's boot sector states 30000000 plus the letter's character code as its size:
        // 'c' is 99, so c: states 30000099, d: 30000100 and e: 30000101.
        const std::pair<char, Kind> volumes[] = {
            {'c', Kind::Ntfs}, {'d', Kind::Fat32}, {'e', Kind::Fat16}};
        for (const auto& [letter, kind] : volumes) {
            const auto image = dir / (std::string(1, letter) + ".img");
            // Creating and then resizing gives a zero-filled 64-sector image, whose first sector
            // the boot sector then overwrites.
            std::ofstream(image, std::ios::binary).close();
            std::filesystem::resize_file(image, 64 * 512);
            test::writeAt(image, 0, bootSector(kind, 30000000 + static_cast<uint64_t>(letter)));
            machine.addImageVolume(letter, image, {{"fs", test::fsNameOf(kind)}});
        }
        // f: and g: share raw.img, which stays all zeros; f: is listed as RAW, and g: as NTFS,
        // though opening it is denied.
        std::ofstream(dir / "raw.img", std::ios::binary).close();
        std::filesystem::resize_file(dir / "raw.img", 64 * 512);
        machine.addImageVolume('f', dir / "raw.img", {{"fs", "RAW"}});
        machine.addImageVolume('g', dir / "raw.img", {{"open", "denied"}, {"fs", "NTFS"}});
        machine.write();
        // The machine is loaded from the directory only after write() has stored it there.
        platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    }
    // The entry goes into drvDrive2 before the call, since the cases show that
    // restoreDestinationChosen decodes whichever entry it finds there.
    void destination(const std::string& entry) {
        panel.drvDrive2 = entry;
        restoreDestinationChosen(*platform, messages, panel, state, details, mainVolumeHandle);
    }
    void image(const std::string& path) {
        restoreImageChosen(*platform, messages, panel, state, details, mainFileHandle, path);
    }
    // An image file of the kind, `bytes` long.
    std::string imageFile(Kind kind, uint64_t sectors, uint64_t bytes) {
        // The counter gives each call within one Panel a file name of its own.
        const auto file = dir / ("image" + std::to_string(++images) + ".RAWC");
        std::ofstream(file, std::ios::binary).close();
        // resize_file extends the file without writing the new bytes, so a length of several GiB
        // costs little disk space.
        std::filesystem::resize_file(file, bytes);
        test::writeAt(file, 0, bootSector(kind, sectors));
        return file.string();
    }

    TempDir dir;
    int images = 0;
    std::unique_ptr<Platform> platform;
    ScriptedMessages messages;
    RestorePanel panel;
    MainState state;
    DetailRows details;
    HandlePtr mainVolumeHandle;
    HandlePtr mainFileHandle;
};

TEST(RestoreDecoding, TheDestinationsKindAndSize) {
    struct Case {
        const char* entry;
        const char* kind;
        const char* size;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"c: [SYS]", "NTFS", "30000099", {}},
        {"d: [DATA]", "FAT32", "30000100", {}},
        {"e:", "FAT", "30000101", {}},
        {"f: [RAW]", "was", "kept", {}},  // none of the three kinds: the fields stay
        // Unreadable: the decoding goes on with the zeros it has, which state a size of 0.
        {"g:", "NTFS", "0", {"Error opening the drive.\r\nClose some applications and try again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Panel p;
        // Both fields are preset to values that no decoding produces, so a field left alone still
        // shows them.
        p.panel.lblbewaar = "was";
        p.panel.txtbewaar = "kept";
        p.destination(c.entry);
        EXPECT_EQ(p.panel.lblbewaar, c.kind);
        EXPECT_EQ(p.panel.txtbewaar, c.size);
        EXPECT_EQ(p.messages.texts(), c.messages);
        // The destination's handle must be closed after every choice, including the denied open of
        // g:.
        EXPECT_FALSE(p.mainVolumeHandle);
    }
}

TEST(RestoreDecoding, TheImagesKindSizeAndLength) {
    struct Case {
        const char* name;
        Kind kind;
        const char* fslblrest;
        const char* size;
    };
    const Case cases[] = {
        {"NTFS", Kind::Ntfs, "NTFS", "20000000"},
        {"FAT32", Kind::Fat32, "FAT32", "20000000"},
        {"FAT16", Kind::Fat16, "FAT", "20000000"},
        {"no file system", Kind::Junk, "before",
         "0"},  // the kind stays, the size is what was decoded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.panel.fslblrest = "before";
        // 5 << 30 is 5368709120 bytes, more than 32 bits hold, so filesize only matches if the
        // length is carried in 64 bits.
        const uint64_t bytes = 5ull << 30;  // over 4 GiB, sparse
        const std::string file = p.imageFile(c.kind, 20000000, bytes);
        p.image(file);
        EXPECT_EQ(p.panel.Label29, file);
        // FAT16 shows as FAT, and a junk boot sector leaves the preset kind in place.
        EXPECT_EQ(p.panel.fslblrest, c.fslblrest);
        EXPECT_EQ(p.panel.FSSizeImg, c.size);
        EXPECT_EQ(p.state.filesize, std::to_string(bytes));
        EXPECT_FALSE(p.mainFileHandle);
    }
}

// Each choice runs the check: an image chosen before its destination has no match yet.
TEST(RestoreDecoding, EachChoiceRunsTheCheck) {
    Panel p;
    // An NTFS image stating 30000000 sectors, one MiB long.
    const std::string file = p.imageFile(Kind::Ntfs, 30000000, 1 << 20);
    p.image(file);
    EXPECT_EQ(p.messages.texts(), (std::vector<std::string>{"No FS match!"}));
    EXPECT_FALSE(p.panel.Command24);
    p.destination("c: [SYS]");  // NTFS of 30,000,099 sectors: larger, fine
    EXPECT_TRUE(p.panel.Command24);
    // d: is FAT32, so the NTFS image no longer matches and Command24 is cleared again.
    p.destination("d: [DATA]");
    EXPECT_FALSE(p.panel.Command24);
    EXPECT_EQ(p.messages.texts().back(), "No FS match!");

    // A file that cannot be opened: the new path shows, the rest of the panel stays.
    p.destination("c: [SYS]");
    const auto filesize = p.state.filesize;
    // The missing file is chosen after c: matched, so the set Command24 and the NTFS kind it must
    // keep come from the earlier choices.
    p.image((p.dir / "missing.RAWC").string());
    EXPECT_EQ(p.messages.texts().back(),
              "Error opening the FILE.\r\nClose some applications and try again.");
    EXPECT_EQ(p.panel.Label29, (p.dir / "missing.RAWC").string());
    EXPECT_EQ(p.panel.fslblrest, "NTFS");
    EXPECT_EQ(p.state.filesize, filesize);
    EXPECT_TRUE(p.panel.Command24);
}

}  // namespace
}  // namespace sectorama
