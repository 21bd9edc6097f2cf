// SPDX-License-Identifier: GPL-3.0-or-later
// Image creation on a virtual machine: the worked logs, unreadable data, lost writes, abort, the
// cut of a longer old file and the closing of every handle.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "device/open_modes.h"
#include "imaging/create_image.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "support/throwing_platform.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::patternSectors;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

std::vector<uint8_t> fill(std::size_t count) {
    return std::vector<uint8_t>(count, 0xF6);
}

void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Asks for an abort in the message pump of block k (the pump after setProgressMax is number 0).
void abortInBlock(RecordingView& view, int64_t k) {
    view.onPump = [&view, k, loopPumps = int64_t{-1}](int) mutable {
        if (view.progressMax > 0 && ++loopPumps == k) view.abortField = true;
    };
}

// A machine with a volume c: whose first `patterned` sectors hold the pattern, and a plan that
// images it; the platform counts the handles left open.
struct Scenario {
    Scenario(uint64_t sectors, uint64_t patterned,
             const std::map<std::string, std::string>& keys = {}) {
        MachineBuilder machine(dir.path());
        test::writePatternImage(dir / "volumes/c.img", sectors, patterned);
        machine.addImageVolume('c', "volumes/c.img", keys);
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::make_unique<test::ThrowingPlatform>(std::move(loaded.platform));
        plan.drive = "c:";
        plan.kind = ImageKind::Truncated;
        plan.imagePath = image.string();
    }

    void truncated(int64_t sectors) { plan.sizes = ImageSizes{0, sectors}; }
    void complete(int64_t sectors, VolumeKind fs) {
        plan.kind = ImageKind::Complete;
        plan.sizes = ImageSizes{sectors, 0};
        plan.fileSystem = fs;
    }

    OperationRun run() { return createImage(*platform, messages, view, plan); }
    int openHandles() const { return platform->openHandles(); }

    std::string opening() const {
        return "Opened_Disk_Handle for Drive c: = Success ...\r\n"
               "Drive was succesfully locked for exclusive access = True\r\n"
               "Opening image file: " +
               image.string() + " ...\r\n";
    }
    bool logHas(const std::string& text) const {
        return view.text().find(text) != std::string::npos;
    }

    TempDir dir;
    std::filesystem::path image = dir / "out.RAWC";
    std::unique_ptr<test::ThrowingPlatform> platform;
    ScriptedMessages messages;
    RecordingView view;
    ImageCreationPlan plan;
};

TEST(CreateImage, OneBlockAndARemainder) {
    Scenario s(128, 128);
    s.truncated(100);
    const OperationRun result = s.run();
    EXPECT_EQ(result.end, RunEnd::Ready);
    EXPECT_EQ(s.view.text(), s.opening() +
                                 "Number of sectors to image: 100\r\n"
                                 "Blocks to read:1\r\n"
                                 "count = 2\r\n"
                                 "36\r\n"
                                 "rest bytes: 18432\r\n"
                                 "rest bytes read:18432\r\n"
                                 "Flushing cache request sent ... \r\n"
                                 "Closing file request sent ... \r\n"
                                 "Blocks not read:0 (64 sectors/block)\r\n"
                                 "Unreadable sectors:0\r\n"
                                 "last error block:0\r\n");
    EXPECT_EQ(s.view.statuses, (std::vector<std::string>{
                                   "Open Drive ... ", "Try locking drive for exclusive access ... ",
                                   "Creating image file ... ", "Ready."}));
    EXPECT_EQ(std::filesystem::file_size(s.image), 51200u);
    EXPECT_EQ(readAt(s.image, 0, 51200), patternSectors(0, 100));
    EXPECT_EQ(s.view.progressMax, 1);
    EXPECT_EQ(s.view.progressValue, 1);
    EXPECT_EQ(s.view.running, (std::vector<bool>{true, false}));
    EXPECT_TRUE(s.messages.shown.empty());
    EXPECT_EQ(s.openHandles(), 0);
}

TEST(CreateImage, ADisketteHasNoRemainderAndNoExtraSector) {
    Scenario s(2880, 2880);
    s.complete(2880, VolumeKind::Fat);
    s.run();
    EXPECT_EQ(s.view.text(), s.opening() +
                                 "Number of sectors to image: 2880\r\n"
                                 "Blocks to read:45\r\n"
                                 "count = 46\r\n"
                                 "0\r\n"
                                 "Flushing cache request sent ... \r\n"
                                 "Closing file request sent ... \r\n"
                                 "Blocks not read:0 (64 sectors/block)\r\n"
                                 "Unreadable sectors:0\r\n"
                                 "last error block:0\r\n");
    EXPECT_EQ(std::filesystem::file_size(s.image), 1474560u);
    EXPECT_EQ(s.view.progressUpdates, 1 + 45);  // the reset to 0, then one a block
    EXPECT_EQ(s.view.pumps,
              2 + 1 + 45);  // before the open, before the lock, before the loop, one a block
}

// The extra boot sector copy: only a complete image of a volume analysed as NTFS.
TEST(CreateImage, OnlyACompleteNtfsImageEndsWithACopyOfSectorZero) {
    struct Case {
        const char* name;
        ImageKind kind;
        VolumeKind fs;
        bool extraSector;
    };
    for (const Case& c : {Case{"complete NTFS", ImageKind::Complete, VolumeKind::Ntfs, true},
                          Case{"truncated NTFS", ImageKind::Truncated, VolumeKind::Ntfs, false},
                          Case{"complete FAT32", ImageKind::Complete, VolumeKind::Fat32, false}}) {
        SCOPED_TRACE(c.name);
        Scenario s(1700, 1700);
        s.plan.kind = c.kind;
        s.plan.sizes = ImageSizes{1625, 1625};
        s.plan.fileSystem = c.fs;
        s.run();
        const uint64_t dataBytes = 1625 * 512;
        ASSERT_EQ(std::filesystem::file_size(s.image), dataBytes + (c.extraSector ? 512 : 0));
        EXPECT_EQ(readAt(s.image, 0, dataBytes), patternSectors(0, 1625));
        const std::string extra =
            c.extraSector ? "FS_NTFS: adding backup boot sector to image file.\r\n" : "";
        EXPECT_TRUE(
            s.logHas("rest bytes read:12800\r\n" + extra + "Flushing cache request sent ... \r\n"))
            << s.view.text();
        if (c.extraSector) {
            EXPECT_EQ(readAt(s.image, dataBytes, 512), patternSectors(0, 1));
        }
    }
}

// The worked 10 GiB NTFS volume and a 2 TiB one (sparse files), counted without copying them: the
// abort in the first block makes it the last, so only the counts and one block of data are real.
TEST(CreateImage, LargeVolumesAreCountedIn64Bits) {
    struct Case {
        const char* sectors;
        const char* lines;
        uint64_t fileBytes;
    };
    const Case cases[] = {
        {"20964761",
         "Number of sectors to image: 20964761\r\nBlocks to read:327574\r\ncount = 327575\r\n25\r\n"
         "rest bytes: 12800\r\nrest bytes read:12800\r\nFS_NTFS: adding backup boot sector to "
         "image file.\r\n",
         32768 + 12800 + 512},
        {"4294967357",  // 2 TiB + 61 sectors: past every 32-bit count
         "Number of sectors to image: 4294967357\r\nBlocks to read:67108864\r\ncount = "
         "67108865\r\n61\r\n"
         "rest bytes: 31232\r\nrest bytes read:31232\r\nFS_NTFS: adding backup boot sector to "
         "image file.\r\n",
         32768 + 31232 + 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectors);
        Scenario s(std::stoull(c.sectors), 256);  // sparse
        s.complete(std::stoll(c.sectors), VolumeKind::Ntfs);
        abortInBlock(s.view, 0);
        const OperationRun result = s.run();
        EXPECT_TRUE(s.logHas(c.lines)) << s.view.text();
        EXPECT_TRUE(
            s.logHas("Blocks not read:0 (64 sectors/block)\r\nUnreadable sectors:0\r\nlast error "
                     "block:0\r\n"));
        ASSERT_TRUE(result.transfer);
        EXPECT_EQ(result.transfer->plan.blocks, std::stoll(c.sectors) / 64);
        EXPECT_EQ(s.view.progressValue, result.transfer->plan.blocks);
        EXPECT_EQ(std::filesystem::file_size(s.image), c.fileBytes);
    }
}

// A damaged boot sector may state far more sectors than the volume has: the count is cut to the
// volume, with one line that says so, instead of imaging filler past its end.
TEST(CreateImage, ACountBeyondTheVolumeIsCutToItsSize) {
    struct Case {
        const char* name;
        bool complete;
        const char* stated;
        const char* cutLine;  // "" = no cut
        uint64_t sectors;
    };
    const Case cases[] = {
        {"complete", true, "1000",
         "Sectors to image cut to the drive's size: 128 (stated: 1000)\r\n", 128},
        {"truncated", false, "129",
         "Sectors to image cut to the drive's size: 128 (stated: 129)\r\n", 128},
        {"exactly the volume", true, "128", "", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(128, 128);
        if (c.complete) {
            s.complete(std::stoll(c.stated), VolumeKind::Fat32);
        } else {
            s.truncated(std::stoll(c.stated));
        }
        const OperationRun result = s.run();
        EXPECT_TRUE(s.logHas("Opening image file: " + s.image.string() + " ...\r\n" + c.cutLine +
                             "Number of sectors to image: " + std::to_string(c.sectors) +
                             "\r\nBlocks to read:2\r\n"))
            << s.view.text();
        ASSERT_TRUE(result.transfer);
        EXPECT_TRUE(result.transfer->clean());
        EXPECT_EQ(readAt(s.image, 0, 128 * 512), patternSectors(0, 128));
        EXPECT_EQ(std::filesystem::file_size(s.image), 128u * 512);
        EXPECT_TRUE(s.messages.shown.empty());
    }
}

// Only the sectors that cannot be read are written as 0xF6, each at its own place; the readable
// sectors of their block keep their data, every later block still lands at its own offset, and
// the error box comes once.
TEST(CreateImage, UnreadableSectorsBecomeFillerAtTheirOwnOffset) {
    struct Piece {
        uint64_t firstSector;
        uint64_t sectors;
        bool filler;
    };
    struct Case {
        const char* name;
        uint64_t sectors;
        const char* unreadable;
        std::vector<Piece> layout;
        const char* log;
    };
    const Case cases[] = {
        {"block 3 of 4",
         256,
         "130",
         {{0, 130, false}, {130, 1, true}, {131, 125, false}},
         "Blocks not read:1 (64 sectors/block)\r\nUnreadable sectors:1\r\nlast error block:3\r\n"},
        {"the remainder",
         100,
         "70-71",
         {{0, 70, false}, {70, 2, true}, {72, 28, false}},
         "rest bytes: 18432\r\nrest bytes read:3072\r\nFlushing cache request sent ... \r\n"
         "Closing file request sent ... \r\nBlocks not read:1 (64 sectors/block)\r\nUnreadable "
         "sectors:2\r\nlast error block:2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(c.sectors, c.sectors, {{"unreadable", c.unreadable}});
        s.truncated(static_cast<int64_t>(c.sectors));
        s.run();
        EXPECT_EQ(std::filesystem::file_size(s.image), c.sectors * 512);
        for (const Piece& p : c.layout) {
            const auto expected =
                p.filler ? fill(p.sectors * 512) : patternSectors(p.firstSector, p.sectors);
            EXPECT_EQ(readAt(s.image, p.firstSector * 512, p.sectors * 512), expected)
                << "at sector " << p.firstSector;
        }
        EXPECT_TRUE(s.logHas(c.log)) << s.view.text();
        EXPECT_EQ(
            s.messages.texts(),
            (std::vector<std::string>{"One or more errors occurred while reading the drive! "}));
        EXPECT_EQ(s.messages.shown[0].icon, MsgIcon::Error);
    }
}

// Files may not grow while it lives, as on a full disk (SIGXFSZ ignored, so a write fails
// with EFBIG instead of ending the process).
class NoFileGrowth {
  public:
    NoFileGrowth() {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A full disk: every write fails. The run is counted and reported, not silent.
TEST(CreateImage, LostWritesAreCountedLoggedAndReported) {
    Scenario s(256, 256);
    s.truncated(160);
    {
        NoFileGrowth full;
        s.run();
    }
    EXPECT_TRUE(
        s.logHas("Closing file request sent ... \r\n"
                 "Blocks not read:0 (64 sectors/block)\r\n"
                 "Unreadable sectors:0\r\n"
                 "Blocks not written:3 (64 sectors/block)\r\n"
                 "last error block:0\r\n"))
        << s.view.text();
    // The full disk takes no rescue map either: the image does not take the name without it.
    const std::string partial = s.image.string() + ".partial";
    EXPECT_EQ(s.messages.texts(),
              (std::vector<std::string>{
                  "The rescue map could not be written: " + s.image.string() +
                      ".map: cannot be written\r\nThe new image was kept as " + partial + ".",
                  "One or more errors occurred while writing! "}));
    EXPECT_EQ(s.messages.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(s.messages.shown[1].icon, MsgIcon::Error);
}

// Abort served in block 10's pump: block 11 is still copied as the last, then the remainder
// right after it and the boot sector copy; the next run copies everything.
TEST(CreateImage, AbortInBlockTenOfAThousandThenASecondRun) {
    const uint64_t sectors = 1000 * 64 + 36;
    Scenario s(sectors, sectors);
    s.complete(static_cast<int64_t>(sectors), VolumeKind::Ntfs);
    abortInBlock(s.view, 10);
    const OperationRun aborted = s.run();
    EXPECT_TRUE(s.logHas("Blocks to read:1000\r\ncount = 1001\r\n36\r\nrest bytes: 18432\r\n"))
        << s.view.text();
    EXPECT_EQ(s.view.progressValue, 1000);
    ASSERT_EQ(std::filesystem::file_size(s.image), (11 * 64 + 36 + 1) * 512u);
    EXPECT_EQ(readAt(s.image, 0, (11 * 64 + 36) * 512), patternSectors(0, 11 * 64 + 36));
    EXPECT_EQ(readAt(s.image, (11 * 64 + 36) * 512, 512), patternSectors(0, 1));
    ASSERT_TRUE(aborted.transfer);
    EXPECT_TRUE(aborted.transfer->aborted);
    EXPECT_FALSE(s.view.abortField);  // the run ends by emptying the field

    s.view = RecordingView{};
    const OperationRun second = s.run();
    ASSERT_TRUE(second.transfer);
    EXPECT_FALSE(second.transfer->aborted);
    EXPECT_EQ(s.view.progressUpdates, 1 + 1000);
    ASSERT_EQ(std::filesystem::file_size(s.image), (sectors + 1) * 512);
    EXPECT_EQ(readAt(s.image, (sectors - 2) * 512, 1024), patternSectors(sectors - 2, 2));
    EXPECT_EQ(readAt(s.image, sectors * 512, 512), patternSectors(0, 1));
}

TEST(CreateImage, ALongerOldFileIsCutToTheNewImage) {
    Scenario s(128, 128);
    {
        std::ofstream old(s.image, std::ios::binary);
        const std::string junk(1 << 20, '\xAA');
        old << junk;
    }
    s.truncated(100);
    s.run();
    EXPECT_EQ(std::filesystem::file_size(s.image), 51200u);
    EXPECT_EQ(readAt(s.image, 0, 51200), patternSectors(0, 100));
}

// The run writes beside the destination; an old image keeps every byte until the run ends. A run
// that finishes puts the new image in its place with nothing left behind; an aborted one leaves
// the old image as it was and its partial image with a map beside it, and says how to carry on. A
// file of the partial image's name that this program did not write is never touched; one that
// its own killed run left is started over.
TEST(CreateImage, AnOldImageStaysUnlessTheRunFinishes) {
    enum class Leftover { None, Foreign, Ours };
    struct Case {
        const char* name;
        bool abort;
        Leftover leftover;
        uint64_t sectors;  // in the new image, or in the partial one
    };
    const Case cases[] = {
        {"finished", false, Leftover::None, 640},
        {"aborted in block 2", true, Leftover::None, 3 * 64},
        {"beside a user's file of the partial image's name", false, Leftover::Foreign, 640},
        {"over a killed run's leftover", false, Leftover::Ours, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(640, 640);
        s.truncated(640);
        const std::vector<uint8_t> old(3 << 20, 0xAA);
        writeFile(s.image, old);
        const std::string partial = s.image.string() + ".partial";
        const std::vector<uint8_t> foreign(5 << 20, 0xBB);
        if (c.leftover != Leftover::None) writeFile(partial, foreign);
        if (c.leftover == Leftover::Ours) {
            std::ofstream(partial + ".map") << "# Target: " << partial << "\n0x0 ? 1\n";
        }
        bool seenDuringTheRun = false;
        s.view.onPump = [&](int) {
            if (s.view.progressMax == 0 || s.view.progressValue != 4) return;
            seenDuringTheRun = true;
            EXPECT_EQ(readAt(s.image, 0, old.size()), old);
        };
        if (c.abort) abortInBlock(s.view, 2);
        const OperationRun result = s.run();
        EXPECT_EQ(seenDuringTheRun, !c.abort);
        ASSERT_TRUE(result.transfer);
        EXPECT_FALSE(result.failed);
        EXPECT_TRUE(s.messages.shown.empty());
        if (c.abort) {
            EXPECT_EQ(readAt(s.image, 0, old.size() + 1), old) << "the old image, whole";
            EXPECT_EQ(readAt(partial, 0, c.sectors * 512), patternSectors(0, c.sectors));
            EXPECT_TRUE(s.logHas("The image was not finished: " + s.image.string() +
                                 " is kept as it was.\r\nThe partial image is " + partial +
                                 ", with its rescue map " + partial +
                                 ".map.\r\n"
                                 "To carry on from where it stopped: sectorama-cli image create "
                                 "c: " +
                                 s.image.string() + " --resume\r\n"))
                << s.view.text();
            EXPECT_TRUE(test::readText(partial + ".map").find("# Target: " + partial + "\n") !=
                        std::string::npos);
            continue;
        }
        EXPECT_EQ(std::filesystem::file_size(s.image), c.sectors * 512);
        EXPECT_EQ(readAt(s.image, 0, c.sectors * 512), patternSectors(0, c.sectors));
        if (c.leftover == Leftover::Foreign) {
            EXPECT_EQ(readAt(partial, 0, foreign.size() + 1), foreign) << "not ours to touch";
        } else {
            EXPECT_FALSE(std::filesystem::exists(partial));
            EXPECT_FALSE(std::filesystem::exists(partial + ".map"));
        }
        for (const auto& entry : std::filesystem::directory_iterator(s.image.parent_path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.find(".partial-") != std::string::npos) << name << " left behind";
        }
    }
}

// When the new image cannot take the destination's place, the run says so and where it is.
TEST(CreateImage, ANewImageThatCannotTakeItsPlaceIsKeptAndReported) {
    Scenario s(128, 128);
    s.truncated(128);
    s.view.onPump = [&](int) {
        if (s.view.progressMax == 0 || std::filesystem::is_directory(s.image)) return;
        std::filesystem::create_directory(
            s.image);  // something that is no image file took the name
    };
    const OperationRun result = s.run();
    EXPECT_TRUE(result.failed);
    const std::string partial = s.image.string() + ".partial";
    EXPECT_EQ(s.messages.texts(),
              (std::vector<std::string>{"The new image could not replace " + s.image.string() +
                                        ": File exists.\r\nIt was kept as " + partial + "."}));
    EXPECT_EQ(readAt(partial, 0, 128 * 512), patternSectors(0, 128));
    EXPECT_TRUE(std::filesystem::is_directory(s.image));
}

// A new image's map and checksum are written before it takes its place and an older image's are
// removed before then: whichever step fails, the run fails and says so, and no record beside the
// image describes other bytes.
TEST(CreateImage, TheRecordsOfAnOlderImageNeverStayBesideANewOne) {
    // Fails the making of the new map's file beside the image.
    class NoNewMap final : public test::ForwardingPlatform {
      public:
        using ForwardingPlatform::ForwardingPlatform;
        bool failMap = false;
        OpenResult createUserFile(std::string_view path) override {
            if (failMap && path.find("/.out.RAWC.map.") != std::string_view::npos)
                return {nullptr, {EIO}};
            return ForwardingPlatform::createUserFile(path);
        }
    };
    enum class Image { Old, New };
    struct Case {
        const char* name;
        std::function<void(NoNewMap&, const std::string& image)> fail;
        const char* message;  // how the one message starts
        Image image;          // which image has the name afterwards
    };
    const Case cases[] = {
        {"the new map cannot be written", [](NoNewMap& p, const std::string&) { p.failMap = true; },
         "The rescue map could not be written: ", Image::Old},
        {"the older checksum cannot be removed",
         [](NoNewMap& p, const std::string& image) {
             p.fail(test::FileCall::Remove, image + ".sha256", EACCES);
         },
         "The checksum file of an older image could not be removed: ", Image::Old},
        {"the new map cannot take its place",
         [](NoNewMap& p, const std::string& image) {
             p.fail(test::FileCall::Replace, image + ".map", EIO);
         },
         "The rescue map could not be written: ", Image::New},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(128, 128);
        s.truncated(128);
        const std::string image = s.image.string();
        const std::vector<uint8_t> old(4096, 0xAA);
        writeFile(s.image, old);
        std::ofstream(image + ".map") << "# the older image's map\n";
        std::ofstream(image + ".sha256") << "the older image's checksum\n";
        NoNewMap platform(*s.platform);
        c.fail(platform, image);
        const OperationRun result = createImage(platform, s.messages, s.view, s.plan);
        EXPECT_TRUE(result.failed);
        ASSERT_EQ(s.messages.shown.size(), 1u);
        EXPECT_TRUE(s.messages.shown[0].text.starts_with(c.message)) << s.messages.shown[0].text;
        if (c.image == Image::Old) {
            EXPECT_EQ(readAt(s.image, 0, old.size() + 1), old);
            EXPECT_NE(
                s.messages.shown[0].text.find("The new image was kept as " + image + ".partial."),
                std::string::npos);
            EXPECT_EQ(readAt(image + ".partial", 0, 128 * 512), patternSectors(0, 128));
        } else {
            EXPECT_EQ(readAt(s.image, 0, 128 * 512 + 1), patternSectors(0, 128));
            EXPECT_FALSE(std::filesystem::exists(image + ".map"));
            EXPECT_FALSE(std::filesystem::exists(image + ".sha256"));
            EXPECT_FALSE(std::filesystem::exists(image + ".partial.map"));
        }
        for (const auto& entry : std::filesystem::directory_iterator(s.dir.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".out."))
                << entry.path() << " left behind";
    }
}

TEST(CreateImage, FailedOpensCloseWhatWasOpened) {
    {
        SCOPED_TRACE("volume refused: the window closes, no file");
        Scenario s(128, 128, {{"open", "denied"}});
        s.truncated(100);
        EXPECT_EQ(s.run().end, RunEnd::CloseWindow);
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{
                      "Error opening the drive.\r\nClose some applications and try again."}));
        EXPECT_FALSE(std::filesystem::exists(s.image));
        EXPECT_EQ(s.openHandles(), 0);
    }
    {
        SCOPED_TRACE("image file refused: back to Ready, volume closed");
        Scenario s(128, 128);
        s.truncated(100);
        s.plan.imagePath = (s.dir / "no such folder" / "x.RAWT").string();
        const OperationRun result = s.run();
        EXPECT_EQ(result.end, RunEnd::Ready);
        EXPECT_FALSE(result.transfer);
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{
                      "Error opening the FILE.\r\nClose some applications and try again."}));
        EXPECT_EQ(s.view.statuses.back(), "Ready.");
        EXPECT_EQ(s.openHandles(), 0);
    }
    {
        SCOPED_TRACE("no file chosen: the volume is closed and nothing copied");
        Scenario s(128, 128);
        s.truncated(100);
        s.plan.imagePath.clear();
        const OperationRun result = s.run();
        EXPECT_FALSE(result.transfer);
        EXPECT_TRUE(s.logHas("Opening image file:  ...\r\n"));
        EXPECT_EQ(s.openHandles(), 0);
    }
}

// No analysis (or one that found nothing) gives S = 0: an empty image reported as a success.
TEST(CreateImage, NothingToImageIsRefusedBeforeAnythingIsOpened) {
    for (const std::optional<int64_t> sectors :
         {std::optional<int64_t>{}, std::optional<int64_t>{0}}) {
        SCOPED_TRACE(sectors.has_value());
        Scenario s(128, 128);
        if (sectors) s.truncated(*sectors);
        const OperationRun result = s.run();
        EXPECT_EQ(result.end, RunEnd::Ready);
        EXPECT_FALSE(result.transfer);
        EXPECT_EQ(s.messages.texts(), std::vector<std::string>{kNothingToImage});
        EXPECT_EQ(s.messages.shown[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(s.view.lines.empty());
        EXPECT_FALSE(std::filesystem::exists(s.image));
        EXPECT_EQ(s.openHandles(), 0);
    }
}

TEST(CreateImage, TheImageFileIsReleasedAfterARun) {
    Scenario s(128, 128);
    s.truncated(64);
    s.run();
    // The image is opened without sharing: a second exclusive open only works once it is closed.
    OpenResult again = openDevice(*s.platform, s.image.string(), OpenMode::modeImageCreate);
    EXPECT_TRUE(again.ok());
}

}  // namespace
}  // namespace sectorama
