#include "shell/open_help.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/common/shell_quote.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

std::string readEvents(const test::TempDir& dir) {
    std::ifstream in(dir / "events.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
