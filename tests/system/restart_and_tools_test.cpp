// SPDX-License-Identifier: GPL-3.0-or-later
// The restart button and the outside tools: what the user is told, and what is started with
// which arguments (on a virtual machine: events.log; on Linux: the argument vectors).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/common/shell_quote.h"
#include "platform/linux/linux_platform.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/recording_runner.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"
#include "system/outside_tools.h"
#include "system/restart_button.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

struct VirtualMachine {
    VirtualMachine() {
        fs::create_directories(dir / "drives/c");
        test::MachineBuilder machine(dir.path());
        machine.addImageVolume('c', machine.addDisk(0, 64),
                               {{"root", "drives/c"}, {"fs", "FAT32"}});
        // d: is the first partition of disk 1, from sector 2048 for 4096 sectors.
        machine.addDisk(1, 8192, {{0x0C, 2048, 4096}});
        machine.addPartitionVolume('d', 1, 1, {{"fs", "FAT32"}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }
    std::string events() const { return test::readText(dir / "events.log"); }

    test::TempDir dir;
    std::unique_ptr<Platform> platform;
};

TEST(RestartButton, RestartsOrAfterADiskCopyPowersOff) {
    struct Case {
        bool diskCopied;
        const char* message;
        const char* event;
    };
    const Case cases[] = {
        {false, "Sectorama will now reboot your PC", "exit-windows 2\n"},
        {true,
         "After a diskcopy Sectorama will shut down the PC\r\nrather than reboot to allow you to "
         "disconnect\r\neither the clone or the original. It is advised\r\nto disconnect either "
         "one of the disks.",
         "exit-windows 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        VirtualMachine machine;
        test::ScriptedMessages messages;
        messages.answers = {MsgAnswer::Cancel};  // closing the box does not stop it
        EXPECT_TRUE(restartOrPowerOff(*machine.platform, messages, c.diskCopied));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(machine.events(), c.event);
    }
}

TEST(Defragmenter, SaysThereIsNoneAndStartsNothing) {
    VirtualMachine machine;
    test::ScriptedMessages messages;
    runDefragmenter(messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_NE(messages.shown[0].text.find("no defragmenter"), std::string::npos);
    EXPECT_EQ(machine.events(), "");
}

// The drive reaches the script as one argument, blank included: the first three characters of
// the drive list's text. A volume that is a partition inside its disk's image is checked as that
// extent of the image, never as the whole disk.
TEST(CheckDisk, TheDriveIsOneArgumentInATerminalWindow) {
    VirtualMachine machine;
    const std::string script = machine.platform->programFolder() + "/runchk";
    const std::string device = machine.platform->identify(R"(\\.\c:)")->device;
    const std::string disk1 = machine.platform->identify(R"(\\.\PhysicalDrive1)")->device;
    const std::pair<const char*, std::string> cases[] = {
        {"c: [SYSTEM]", "'c: ' " + shellQuote(device) + " FAT32"},
        {"d:", "d: " + shellQuote(disk1) + " FAT32 --offset 1048576 --size 2097152"},
        {"c:", "c: " + shellQuote(device) + " FAT32"},
        {"a:", "a:"},  // no such volume: the script says so
        {"", "''"},
    };
    for (const auto& [driveText, args] : cases) {
        SCOPED_TRACE(driveText);
        fs::remove(machine.dir / "events.log");
        runCheckDisk(*machine.platform, driveText);
        EXPECT_EQ(machine.events(),
                  "start x-terminal-emulator -e " + shellQuote(script) + " " + args + "\n");
    }
}

TEST(CheckDisk, WithoutATerminalProgramTheScriptRunsAlone) {
    test::TempDir temp;
    auto runner = std::make_shared<test::RecordingRunner>();
    runner->startable = [](const test::Argv& argv) { return argv[0] != "x-terminal-emulator"; };
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    options.sysBlock = (temp / "no-disks").string();
    options.runner = runner;
    auto platform = makeLinuxPlatform(options);
    runCheckDisk(*platform, "d: [DATA]");
    const std::string script = platform->shippedProgram("runchk");
    EXPECT_EQ(runner->started, (std::vector<test::Argv>{
                                   {"x-terminal-emulator", "-e", script, "d: "},
                                   {script, "d: "},
                               }));
}

}  // namespace
}  // namespace sectorama
