// The NTFS size adjustment on its own: what each failure changes and whether the restart follows.
#include <gtest/gtest.h>

#include "imaging/resize_ntfs.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::patternSectors;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

TEST(ResizeNtfs, WhatEachOutcomeChanges) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> volumeKeys;
        bool fieldWritten;
        std::vector<std::string> messages;
        bool restart;
    };
    const std::string reboot = "Sectorama will now reboot your PC";
    const Case cases[] = {
        {"healthy", {}, true, {reboot}, true},
        {"cannot be opened", {{"open", "denied"}}, false,
         {"Error opening the drive.\r\nClose some applications and try again."}, false},
        {"boot sector unreadable", {{"unreadable", "0"}}, false, {"Error reading the drive. **", reboot}, true},
        {"boot sector unwritable", {{"unwritable", "0"}}, false,
         {"One or more errors occurred while writing! ", reboot}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MachineBuilder machine(dir.path());
        test::writePatternImage(dir / "volumes/e.img", 64, 64);
        machine.addImageVolume('e', "volumes/e.img", c.volumeKeys);
        machine.write();
        auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
        ASSERT_TRUE(platform);
        ScriptedMessages messages;
        RecordingView log;
        HandlePtr mainVolumeHandle;
        const std::optional<DeviceIdentity> volume = platform->identify(R"(\\.\e:)");
        ASSERT_TRUE(volume);
        EXPECT_EQ(resizeNTFS(*platform, messages, log, mainVolumeHandle, "4294967396", "e: [BIG]", *volume), c.restart);
        EXPECT_EQ(messages.texts(), c.messages);
        auto boot = patternSectors(0, 1);
        if (c.fieldWritten) {
            const std::vector<uint8_t> field{0x64, 0, 0, 0, 1, 0, 0, 0};  // 2^32 + 100, little-endian
            std::copy(field.begin(), field.end(), boot.begin() + 40);
            EXPECT_EQ(log.text(),
                      "File system resize fore: requested ...\r\n"
                      "Opened_Disk_Handle for Drive e: = Success ...\r\n"
                      "FS needs to be resized to:4294967396 sectors\r\n");
        }
        EXPECT_EQ(readAt(dir / "volumes/e.img", 0, 512), boot);
        EXPECT_EQ(test::readText(dir / "events.log"), c.restart ? "exit-windows 2\n" : "");
        EXPECT_FALSE(mainVolumeHandle);
    }
}

}  // namespace
}  // namespace sectorama
