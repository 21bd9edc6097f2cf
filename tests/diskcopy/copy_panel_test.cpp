// The disk copy panel: a disk's values, the pair check in either fetch order, "Next >>".
#include <gtest/gtest.h>

#include "device/size_text.h"
#include "diskcopy/copy_panel.h"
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
    // Every disk image is 64 sectors; the "geometry" key alone sets what the platform reports.
    MachineBuilder machine(dir.path());
    if (safeMode) machine.setMachine("safe_mode", "yes");
    for (std::size_t n = 0; n < geometries.size(); ++n) {
        machine.addDisk(static_cast<int>(n), 64, {}, {{"geometry", geometries[n]}});
    }
    machine.write();
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    // A failed load is only recorded, so the returned pointer can be null.
    EXPECT_TRUE(loaded.platform) << loaded.error;
    return std::move(loaded.platform);
}

TEST(CopyPanel, TheButtonShowsGeometryTotalSizeAndFrame) {
    TempDir dir;
    auto platform = machineWith(dir, {"9729/255/63", "300000/255/63"});
    ScriptedMessages messages;
    DiskCopyPanel panel;
    panel.Phsource = "0";
    // The panel keeps each fetched value as text: cylinders, heads, sectors, total and size.
    showSourceValues(*platform, messages, panel);
    EXPECT_EQ(panel.source.cyl, "9729");
    EXPECT_EQ(panel.source.head, "255");
    EXPECT_EQ(panel.source.sect, "63");
    // 9729 x 255 x 63 = 156296385.
    EXPECT_EQ(panel.source.tot, "156296385");
    // The size is the text for 156296385 x 512 bytes, multiplied in 64 bits.
    EXPECT_EQ(panel.source.size, sizeText(int64_t{156296385} * 512));
    EXPECT_EQ(panel.source.frame, R"( disk geometry for \\.\PhysicalDisk0 )");
    // Only the source chosen: no message, "Next >>" unchanged.
    EXPECT_TRUE(messages.shown.empty());
    // Only the source is known, so no pair check runs and Command27 stays false.
    EXPECT_FALSE(panel.Command27);

    panel.Phdestination = "1";
    // The second fetch runs the pair check: disk 1 has 300000 x 16065 = 4819500000 sectors, more
    // than the source, so Command27 turns true.
    showDestinationValues(*platform, messages, panel);
    EXPECT_EQ(panel.destination.tot, "4819500000");  // more than 2^32 sectors, shown whole
    EXPECT_TRUE(panel.Command27);
    // The frame text names the disk number and ends with a space.
    EXPECT_TRUE(panel.destination.frame.ends_with("PhysicalDisk1 "));
}

// Partitions run to a disk's last sector, which is rarely the end of a whole cylinder: the total,
// the size text and the size check take the disk's real capacity; the geometry fields stay whole
// cylinders. An explicit geometry of a virtual disk is its capacity.
TEST(CopyPanel, TheTotalIsTheDisksRealCapacity) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 616448);  // 301 MiB: 38 cylinders and 5,978 sectors
    machine.addDisk(1, 612352);  // 299 MiB: 38 cylinders and 1,882 sectors
    machine.addDisk(2, 64, {}, {{"geometry", "40/255/63"}});
    machine.write();
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    ScriptedMessages messages;
    DiskCopyPanel panel;
    panel.Phsource = "0";
    panel.Phdestination = "1";
    showSourceValues(*platform, messages, panel);
    // 616448 sectors hold 38 whole cylinders of 16065 plus 5978 sectors: cyl shows 38, while tot
    // shows the full count.
    EXPECT_EQ(panel.source.cyl, "38");
    EXPECT_EQ(panel.source.tot, "616448");
    EXPECT_EQ(panel.source.size, sizeText(int64_t{616448} * 512));
    showDestinationValues(*platform, messages, panel);
    EXPECT_EQ(panel.destination.cyl, "38");
    EXPECT_EQ(panel.destination.tot, "612352");
    // Equal cyl fields would pass a check on cylinders; the totals, 616448 against 612352, do not.
    EXPECT_EQ(
        messages.texts(),
        (std::vector<std::string>{"Source and destination disk parameters do not allow copying!"}));
    EXPECT_FALSE(panel.Command27);

    panel.Phdestination = "2";
    showDestinationValues(*platform, messages, panel);
    // Disk 2's declared 40/255/63 is 642600 sectors, at least the source's 616448, so Command27
    // turns true.
    EXPECT_EQ(panel.destination.tot, "642600");
    EXPECT_TRUE(panel.Command27);
}

TEST(CopyPanel, PairChecks) {
    struct Case {
        const char* name;
        std::vector<std::string> geometries;
        const char* source;
        const char* destination;
        bool destinationFirst;
        // messagesPerClick lists the texts expected from each of the two fetches, and next the
        // final Command27.
        std::vector<std::vector<std::string>> messagesPerClick;
        bool next;
    };
    const std::string tooLarge = "Source and destination disk parameters do not allow copying!";
    const std::string same = "Source and destination disk are the same disk!";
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
        DiskCopyPanel panel;
        panel.Phsource = c.source;
        panel.Phdestination = c.destination;
        for (int click = 0; click < 2; ++click) {
            ScriptedMessages messages;
            // Click 0 fetches the source unless destinationFirst is set, and click 1 fetches the
            // other side, so both fetch orders are covered.
            if ((click == 0) != c.destinationFirst) {
                showSourceValues(*platform, messages, panel);
            } else {
                showDestinationValues(*platform, messages, panel);
            }
            // The size message can only come from the second fetch, when both tot fields are
            // filled; the same-disk message comes from both fetches.
            EXPECT_EQ(messages.texts(), c.messagesPerClick[static_cast<std::size_t>(click)])
                << "click " << click;
            for (const auto& m : messages.shown) EXPECT_EQ(m.icon, MsgIcon::Error);
        }
        EXPECT_EQ(panel.Command27, c.next);
    }
}

// This checkCopyPair takes the panel first and the messages second, and it reads only the number
// strings and tot strings.
TEST(CopyPanel, ASizeFailureKeepsNextDisabledAfterTheSameDiskCheck) {
    DiskCopyPanel panel;
    panel.Phsource = "0";
    panel.Phdestination = "1";
    panel.source.tot = "156296385";
    // 156280320 = 9728 x 16065, one cylinder below the source's 156296385.
    panel.destination.tot = "156280320";
    // Preset to true, so the failing check is seen clearing it.
    panel.Command27 = true;
    ScriptedMessages messages;
    checkCopyPair(panel, messages);
    EXPECT_FALSE(panel.Command27);
    // Once both disks differ and the totals fit, the check enables it again.
    panel.destination.tot = "156296385";
    checkCopyPair(panel, messages);
    EXPECT_TRUE(panel.Command27);
}

TEST(CopyPanel, ButtonsNeedAChosenDisk) {
    TempDir dir;
    auto platform = machineWith(dir, {"10/255/63"});
    ScriptedMessages messages;
    DiskCopyPanel panel;
    // Phdestination is empty, so the button warns and leaves tot empty.
    showDestinationValues(*platform, messages, panel);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select a drive first!"}));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(panel.destination.tot.empty());
}

TEST(CopyPanel, NextWarnsOutsideSafeMode) {
    TempDir normal;
    TempDir safe;
    auto normalPlatform = machineWith(normal, {"10/255/63", "10/255/63"});
    auto safePlatform = machineWith(safe, {"10/255/63", "10/255/63"}, true);
    // The same panel is used by all three blocks; the first runs while no disk is chosen.
    DiskCopyPanel panel;
    {
        ScriptedMessages messages;
        // Without both numbers Next refuses and returns false.
        EXPECT_FALSE(diskCopyNext(*normalPlatform, messages, panel));
        EXPECT_EQ(
            messages.texts(),
            (std::vector<std::string>{"Please select a source and destination disk first! "}));
    }
    panel.Phsource = "0";
    panel.Phdestination = "1";
    // The numbers are chosen but no values are fetched; the answer to the single warning decides
    // the result.
    for (MsgAnswer answer : {MsgAnswer::Ok, MsgAnswer::Cancel}) {
        ScriptedMessages messages;
        messages.answers = {answer};
        EXPECT_EQ(diskCopyNext(*normalPlatform, messages, panel), answer == MsgAnswer::Ok);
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
    // In safe mode Next returns true without any message.
    EXPECT_TRUE(diskCopyNext(*safePlatform, quiet, panel));
    EXPECT_TRUE(quiet.shown.empty());
}

}  // namespace
}  // namespace sectorama
