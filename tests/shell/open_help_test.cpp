// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/open_help.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/common/shell_quote.h"
#include "platform/linux/linux_platform.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/recording_runner.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// Reads the whole events log of the virtual machine as one string.
std::string readEvents(const test::TempDir& dir) {
    std::ifstream in(dir / "events.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Create and Restore share one page. Each case builds a fresh machine so that the log holds only
// that case's open, with the path quoted as the platform logs it.
TEST(OpenHelp, OpensThePageOfTheVisiblePanelBelowTheProgramFolder) {
    const std::pair<Panel, const char*> cases[] = {
        {Panel::Home, "frameset.htm"},      {Panel::Diagnostics, "hlp_diag.htm"},
        {Panel::Create, "hlp_img.htm"},     {Panel::Restore, "hlp_img.htm"},
        {Panel::DiskCopy, "hlp_clone.htm"}, {Panel::Mount, "hlp_mount.htm"},
    };
    for (const auto& [panel, page] : cases) {
        test::TempDir dir;
        test::MachineBuilder(dir.path()).write();
        VirtualLoad machine = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(machine.platform) << machine.error;
        openHelp(*machine.platform, panel);
        const std::string path = machine.platform->programFolder() + "/help/" + page;
        EXPECT_EQ(readEvents(dir), "open " + shellQuote(path) + "\n") << page;
    }
}

// With no visible panel, openHelp must log no open at all.
TEST(OpenHelp, NothingOpensWhileNoPanelIsVisible) {
    test::TempDir dir;
    test::MachineBuilder(dir.path()).write();
    VirtualLoad machine = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(machine.platform) << machine.error;
    openHelp(*machine.platform, Panel::None);
    EXPECT_EQ(readEvents(dir), "");
}

}  // namespace
}  // namespace sectorama

namespace sectorama {
namespace {

// Installed, the pages lie in the data folder beside the program's bin folder; in a build tree
// they lie beside the program and are found there first. Linux opens them with xdg-open.
TEST(OpenHelp, BesideTheProgramFirstThenTheInstalledDataFolder) {
    namespace fs = std::filesystem;
    test::TempDir temp;
    // A fake /proc/self/exe link points at usr/bin/sectorama, so the platform takes the folder
    // holding the program to be temp/usr/bin. The link target itself is never created.
    fs::create_directories(temp / "proc/self");
    fs::create_directories(temp / "usr/bin");
    fs::create_symlink(temp / "usr/bin/sectorama", temp / "proc/self/exe");
    fs::create_directories(temp / "usr/share/sectorama/help");
    std::ofstream(temp / "usr/share/sectorama/help/hlp_img.htm") << "<html></html>";
    auto runner = std::make_shared<test::RecordingRunner>();
    LinuxPlatformOptions options;
    options.proc = (temp / "proc").string();
    // The settings file is placed in the temporary folder so the test writes no real settings.
    options.settingsFile = (temp / "registry.ini").string();
    options.runner = runner;
    auto platform = makeLinuxPlatform(options);

    // At first only the installed data folder holds the page, so that path is opened.
    openHelp(*platform, Panel::Restore);
    fs::create_directories(temp / "usr/bin/help");
    std::ofstream(temp / "usr/bin/help/hlp_img.htm") << "<html></html>";
    // Create maps to the same page as Restore, now also present beside the program, and that copy
    // is preferred.
    openHelp(*platform, Panel::Create);
    // The recording runner keeps the argv of each started command in order, so both opens and
    // their absolute paths are checked.
    EXPECT_EQ(runner->started,
              (std::vector<test::Argv>{
                  {"xdg-open", (temp / "usr/share/sectorama/help/hlp_img.htm").string()},
                  {"xdg-open", (temp / "usr/bin/help/hlp_img.htm").string()},
              }));
}

}  // namespace
}  // namespace sectorama
