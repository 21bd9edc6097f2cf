// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy panel's choices: a disk's values, the pair check in either fetch order, "Next >>".
#include <gtest/gtest.h>

#include "device/size_text.h"
#include "diskcopy/copy_choice.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::ScriptedMessages;
using test::TempDir;

// Disks with the given geometries ("C/H/S") on tiny images.
std::unique_ptr<Platform> machineWith(const TempDir& dir,
                                      const std::vector<std::string>& geometries,
                                      bool safeMode = false) {
    // Each disk gets a 64-sector image; its "geometry" key, not the image length, sets the size
    // the platform reports.
    MachineBuilder machine(dir.path());
    // safe_mode=yes is what lets diskCopyNext skip its warning in the last test.
    if (safeMode) machine.setMachine("safe_mode", "yes");
    for (std::size_t n = 0; n < geometries.size(); ++n) {
        machine.addDisk(static_cast<int>(n), 64, {}, {{"geometry", geometries[n]}});
    }
    machine.write();
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    // A failed load is reported with its error text, but the helper still returns, so the pointer
    // may be null.
    EXPECT_TRUE(loaded.platform) << loaded.error;
    return std::move(loaded.platform);
}

TEST(CopyChoice, TheButtonFetchesGeometryTotalSizeAndTheDisk) {
    TempDir dir;
    // 9729 x 255 x 63 = 156296385 sectors for disk 0, and 300000 x 255 x 63 = 4819500000 for disk
    // 1.
    auto platform = machineWith(dir, {"9729/255/63", "300000/255/63"});
    ScriptedMessages messages;
    DiskCopyChoice choice;
    choice.source.number = "0";
    showSourceValues(*platform, messages, choice);
    ASSERT_TRUE(choice.source.facts);
    const DiskFacts& source = *choice.source.facts;
    EXPECT_EQ(source.number, "0");
    EXPECT_EQ(source.geometry.cylinders, 9729);
    EXPECT_EQ(source.geometry.tracksPerCylinder, 255u);
    EXPECT_EQ(source.geometry.sectorsPerTrack, 63u);
    EXPECT_EQ(source.totalSectors, 156296385);
    EXPECT_EQ(choice.source.total, 156296385);
    // int64_t{} keeps 156296385 x 512 = 80023749120 bytes in 64 bits; in 32 bits the product would
    // overflow.
    EXPECT_EQ(diskSizeText(source), sizeText(int64_t{156296385} * 512));
    // The caption reads PhysicalDisk, while the path identified below reads PhysicalDrive.
    EXPECT_EQ(geometryCaption(source.number), R"( disk geometry for \\.\PhysicalDisk0 )");
    ASSERT_TRUE(source.disk);
    // The facts keep the disk itself; sameDevice checks that it is the device the platform finds
    // under that path.
    EXPECT_TRUE(source.disk->sameDevice(*platform->identify(R"(\\.\PhysicalDrive0)")));
    // Only the source chosen: no message, "Next >>" unchanged.
    EXPECT_TRUE(messages.shown.empty());
    // With one side fetched there is no pair to check, so nextEnabled keeps its default false.
    EXPECT_FALSE(choice.nextEnabled);

    choice.destination.number = "1";
    // The second fetch runs the pair check: the disks differ and 4819500000 >= 156296385 sectors,
    // so nextEnabled turns true.
    showDestinationValues(*platform, messages, choice);
    EXPECT_EQ(choice.destination.total, 4819500000);  // more than 2^32 sectors, whole
    EXPECT_TRUE(choice.nextEnabled);
}

// Partitions run to a disk's last sector, which is rarely the end of a whole cylinder: the total,
// the size text and the size check take the disk's real capacity; the geometry fields stay whole
// cylinders. An explicit geometry of a virtual disk is its capacity.
TEST(CopyChoice, TheTotalIsTheDisksRealCapacity) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 616448);  // 301 MiB: 38 cylinders and 5,978 sectors
    machine.addDisk(1, 612352);  // 299 MiB: 38 cylinders and 1,882 sectors
    machine.addDisk(2, 64, {}, {{"geometry", "40/255/63"}});
    machine.write();
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    ScriptedMessages messages;
    DiskCopyChoice choice;
    choice.source.number = "0";
    choice.destination.number = "1";
    showSourceValues(*platform, messages, choice);
    // 616448 / 16065 gives 38 whole cylinders with 5978 sectors left over, yet the total keeps all
    // 616448.
    EXPECT_EQ(choice.source.facts->geometry.cylinders, 38);
    EXPECT_EQ(choice.source.total, 616448);
    EXPECT_EQ(diskSizeText(*choice.source.facts), sizeText(int64_t{616448} * 512));
    showDestinationValues(*platform, messages, choice);
    EXPECT_EQ(choice.destination.facts->geometry.cylinders, 38);
    EXPECT_EQ(choice.destination.total, 612352);
    // Both disks show 38 cylinders, so only the real totals, 616448 against 612352, show that the
    // destination is too small.
    EXPECT_EQ(
        messages.texts(),
        (std::vector<std::string>{"Source and destination disk parameters do not allow copying!"}));
    EXPECT_FALSE(choice.nextEnabled);

    // A new number and a second fetch replace the destination; disk 2's 40/255/63 is 40 x 16065 =
    // 642600 sectors, enough for 616448.
    choice.destination.number = "2";
    showDestinationValues(*platform, messages, choice);
    EXPECT_EQ(choice.destination.total, 642600);
    EXPECT_TRUE(choice.nextEnabled);
}

TEST(CopyChoice, PairChecks) {
    // One click is one fetch; messagesPerClick holds the texts expected from each of the two
    // clicks, and next holds the final nextEnabled.
    struct Case {
        const char* name;
        std::vector<std::string> geometries;
        const char* source;
        const char* destination;
        bool destinationFirst;
        std::vector<std::vector<std::string>> messagesPerClick;
        bool next;
    };
    const std::string tooLarge = "Source and destination disk parameters do not allow copying!";
    const std::string same = "Source and destination disk are the same disk!";
    // 9729 and 9728 cylinders differ by one cylinder of 16065 sectors: 156296385 against
    // 156280320.
    const Case cases[] = {
        {"one cylinder too many",
         {"9729/255/63", "9728/255/63"},
         "0",
         "1",
         false,
         {{}, {tooLarge}},
         false},
        {"destination fetched first",
         {"9729/255/63", "9728/255/63"},
         "0",
         "1",
         true,
         {{}, {tooLarge}},
         false},
        {"equal geometry", {"9728/255/63", "9728/255/63"}, "0", "1", false, {{}, {}}, true},
        {"smaller source", {"9728/255/63", "9729/255/63"}, "0", "1", false, {{}, {}}, true},
        {"same disk", {"9728/255/63"}, "0", "0", false, {{same}, {same}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto platform = machineWith(dir, c.geometries);
        DiskCopyChoice choice;
        choice.source.number = c.source;
        choice.destination.number = c.destination;
        for (int click = 0; click < 2; ++click) {
            // A fresh recorder for each click makes each comparison cover that click's messages
            // only.
            ScriptedMessages messages;
            // With destinationFirst false, click 0 fetches the source and click 1 the destination;
            // with it true the order flips, so the size check must fire whichever side comes
            // second.
            if ((click == 0) != c.destinationFirst) {
                showSourceValues(*platform, messages, choice);
            } else {
                showDestinationValues(*platform, messages, choice);
            }
            // The size message appears only on the second click, once both totals exist, while the
            // same-disk message appears on both clicks, because the numbers alone decide it.
            EXPECT_EQ(messages.texts(), c.messagesPerClick[static_cast<std::size_t>(click)])
                << "click " << click;
            // Both refusals use the error icon.
            for (const auto& m : messages.shown) EXPECT_EQ(m.icon, MsgIcon::Error);
        }
        EXPECT_EQ(choice.nextEnabled, c.next);
    }
}

// checkCopyPair works on the numbers and totals alone, so no platform is needed.
TEST(CopyChoice, ASizeFailureKeepsNextDisabledAfterTheSameDiskCheck) {
    DiskCopyChoice choice;
    choice.source.number = "0";
    choice.destination.number = "1";
    choice.source.total = 156296385;
    // 9728 x 16065 = 156280320, one cylinder short of the source.
    choice.destination.total = 156280320;
    // Set to true first, so the test shows that a failing size check clears it.
    choice.nextEnabled = true;
    ScriptedMessages messages;
    checkCopyPair(messages, choice);
    EXPECT_FALSE(choice.nextEnabled);
    // Once both disks differ and the totals fit, the check enables it again.
    choice.destination.total = 156296385;
    checkCopyPair(messages, choice);
    EXPECT_TRUE(choice.nextEnabled);
    // Without the destination's total only the disks are compared.
    choice.destination.total.reset();
    // Reset to false, so a true afterwards comes from the check itself.
    choice.nextEnabled = false;
    checkCopyPair(messages, choice);
    EXPECT_TRUE(choice.nextEnabled);
}

TEST(CopyChoice, ButtonsNeedAChosenDisk) {
    TempDir dir;
    auto platform = machineWith(dir, {"10/255/63"});
    ScriptedMessages messages;
    DiskCopyChoice choice;
    // No destination number is chosen, so the button warns and stores neither facts nor a total.
    showDestinationValues(*platform, messages, choice);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select a drive first!"}));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(choice.destination.total);
    EXPECT_FALSE(choice.destination.facts);
}

TEST(CopyChoice, NextWarnsOutsideSafeMode) {
    TempDir normal;
    TempDir safe;
    auto normalPlatform = machineWith(normal, {"10/255/63", "10/255/63"});
    auto safePlatform = machineWith(safe, {"10/255/63", "10/255/63"}, true);
    // The same choice is used by all three blocks; the first runs before any number is set.
    DiskCopyChoice choice;
    {
        ScriptedMessages messages;
        // Without both numbers Next refuses, and the expected text ends with a space.
        EXPECT_FALSE(diskCopyNext(*normalPlatform, messages, choice));
        EXPECT_EQ(
            messages.texts(),
            (std::vector<std::string>{"Please select a source and destination disk first! "}));
    }
    choice.source.number = "0";
    choice.destination.number = "1";
    // The numbers are set but no values are fetched; outside safe mode Next returns true only when
    // its one warning is answered OK.
    for (MsgAnswer answer : {MsgAnswer::Ok, MsgAnswer::Cancel}) {
        ScriptedMessages messages;
        // answers scripts the reply to the OkCancel box.
        messages.answers = {answer};
        EXPECT_EQ(diskCopyNext(*normalPlatform, messages, choice), answer == MsgAnswer::Ok);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  "It is advised to perform this operation in safe mode,\r\ncontinueing may lead "
                  "to undesired "
                  "results!\r\n\r\nPress OK to continue anyway.");
        EXPECT_EQ(messages.shown[0].title, "Warning!");
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    }
    ScriptedMessages quiet;
    // In safe mode Next shows nothing and goes on.
    EXPECT_TRUE(diskCopyNext(*safePlatform, quiet, choice));
    EXPECT_TRUE(quiet.shown.empty());
}

}  // namespace
}  // namespace sectorama
