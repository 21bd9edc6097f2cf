// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "support/throwing_platform.h"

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
        uint64_t ntfsSectors;  // the file system the volume holds; 0 = none
        int64_t size;          // the destination's file-system size before the restore
        ResizeOutcome outcome;
        std::vector<std::string> messageStarts;
        const char* log;  // after the two opening lines
    };
    const Case cases[] = {
        {"cannot be opened",
         {{"open", "denied"}},
         0,
         63,
         ResizeOutcome::NotOpened,
         {"Error opening the drive.\r\nClose some applications and try again."},
         nullptr},
        // Nothing can be done on the volume: the user is told of the restart that is to follow.
        {"boot sector unreadable",
         {{"unreadable", "0"}},
         0,
         63,
         ResizeOutcome::RestartRequested,
         {"Error reading the drive. **", "Sectorama will now reboot your PC"},
         ""},
        // No NTFS for ntfsresize to grow: it says why, and the volume keeps the image's size.
        {"no file system to grow",
         {},
         0,
         63,
         ResizeOutcome::Failed,
         {"The file system on e: could not be enlarged to 63 sectors:\r\nntfsresize: "},
         "FS needs to be resized to:63 sectors\r\n"},
        // Growing to a size below the file system's would shrink it: it is left alone.
        {"not smaller",
         {},
         32,
         32,
         ResizeOutcome::Failed,
         {"The file system on e: is not smaller than 32 sectors; it is left as it is."},
         "FS needs to be resized to:32 sectors\r\n"},
    };
    const std::string opened =
        "File system resize fore: requested ...\r\nOpened_Disk_Handle for Drive e: = Success "
        "...\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MachineBuilder machine(dir.path());
        test::writePatternImage(dir / "volumes/e.img", 64, 64);
        if (c.ntfsSectors != 0)
            test::writeNtfsAllocation(dir / "volumes/e.img", c.ntfsSectors, c.ntfsSectors / 8);
        const auto before = readAt(dir / "volumes/e.img", 0, 64 * 512);
        machine.addImageVolume('e', "volumes/e.img", c.volumeKeys);
        machine.write();
        auto loaded = std::move(loadVirtualMachine(dir.path().string()).platform);
        ASSERT_TRUE(loaded);
        test::ThrowingPlatform platform(std::move(loaded));
        ScriptedMessages messages;
        RecordingView log;
        const std::optional<DeviceIdentity> volume = platform.identify(R"(\\.\e:)");
        ASSERT_TRUE(volume);
        EXPECT_EQ(resizeNtfs(platform, messages, log, c.size, "e:", *volume), c.outcome);
        ASSERT_EQ(messages.shown.size(), c.messageStarts.size())
            << testing::PrintToString(messages.texts());
        for (std::size_t i = 0; i < c.messageStarts.size(); ++i) {
            EXPECT_TRUE(messages.shown[i].text.starts_with(c.messageStarts[i]))
                << messages.shown[i].text;
        }
        EXPECT_EQ(log.text(), c.log ? opened + c.log : "");
        EXPECT_EQ(readAt(dir / "volumes/e.img", 0, 64 * 512), before);
        EXPECT_FALSE(std::filesystem::exists(dir / "events.log"));
        EXPECT_EQ(platform.openHandles(), 0);
    }
}

}  // namespace
}  // namespace sectorama
