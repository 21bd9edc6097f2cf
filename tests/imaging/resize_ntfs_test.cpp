// The NTFS size adjustment on its own: what each failure changes, and that the adjustment itself
// never restarts the computer (a restart is only asked for, when nothing else can be done).
#include <gtest/gtest.h>

#include "imaging/resize_ntfs.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

TEST(ResizeNtfs, WhatEachFailureChanges) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> volumeKeys;
        ResizeOutcome outcome;
        std::vector<std::string> messages;
        const char* log;
    };
    const std::string opened = "File system resize fore: requested ...\r\nOpened_Disk_Handle for Drive e: = Success ...\r\n";
    const Case cases[] = {
        {"cannot be opened", {{"open", "denied"}}, ResizeOutcome::NotOpened,
         {"Error opening the drive.\r\nClose some applications and try again."}, ""},
        // Nothing can be done on the volume: the user is told of the restart that is to follow.
        {"boot sector unreadable", {{"unreadable", "0"}}, ResizeOutcome::RestartRequested,
         {"Error reading the drive. **", "Sectorama will now reboot your PC"}, ""},
        // No NTFS for ntfsresize to grow: it says why, and the volume keeps the image's size.
        {"no file system to grow", {}, ResizeOutcome::Failed, {}, "FS needs to be resized to:4294967396 sectors\r\n"},
        // Growing to a size below the file system's would shrink it: it is left alone.
        {"not smaller", {}, ResizeOutcome::Failed,
         {"The file system on e: is not smaller than 32 sectors; it is left as it is."},
         "FS needs to be resized to:32 sectors\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MachineBuilder machine(dir.path());
        const bool ntfs = std::string(c.name) == "not smaller";
        test::writePatternImage(dir / "volumes/e.img", 64, 64);
        if (ntfs) test::writeNtfsAllocation(dir / "volumes/e.img", 64, 8);
        const auto before = readAt(dir / "volumes/e.img", 0, 64 * 512);
        const char* size = ntfs ? "32" : "4294967396";
        machine.addImageVolume('e', "volumes/e.img", c.volumeKeys);
        machine.write();
        auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
        ASSERT_TRUE(platform);
        ScriptedMessages messages;
        RecordingView log;
        HandlePtr mainVolumeHandle;
        EXPECT_EQ(resizeNTFS(*platform, messages, log, mainVolumeHandle, size, "e: [BIG]"), c.outcome);
        if (c.outcome == ResizeOutcome::Failed && !ntfs) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_TRUE(messages.shown[0].text.starts_with("The file system on e: could not be enlarged to 4294967396 "
                                                           "sectors:\r\nntfsresize: "))
                << messages.shown[0].text;
            EXPECT_TRUE(messages.shown[0].text.ends_with("\r\nIt keeps the size of the image."));
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        } else {
            EXPECT_EQ(messages.texts(), c.messages);
        }
        if (c.outcome != ResizeOutcome::NotOpened) {
            EXPECT_EQ(log.text(), opened + c.log);
        }
        EXPECT_EQ(readAt(dir / "volumes/e.img", 0, 64 * 512), before);
        EXPECT_FALSE(std::filesystem::exists(dir / "events.log"));
        EXPECT_FALSE(mainVolumeHandle);
    }
}

}  // namespace
}  // namespace sectorama
