// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"
#include "system/exit_windows.h"

namespace sectorama {
namespace {

using test::TempDir;

// Each option's flags, as the virtual machine records them in events.log; an unknown option
// does nothing after the privilege step.
TEST(ExitWindows, FlagTable) {
    struct Case {
        int32_t option;
        std::optional<uint32_t> flags;
        const char* event;
    };
    const Case cases[] = {
        {0, 4, "exit-windows 0\n"},  {1, 5, "exit-windows 1\n"}, {2, 7, "exit-windows 2\n"},
        {8, 12, "exit-windows 8\n"}, {5, std::nullopt, ""},      {-1, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(exitWindowsFlags(c.option), c.flags);
        TempDir dir;
        test::MachineBuilder(dir.path()).write();
        auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
        ASSERT_TRUE(platform);
        EXPECT_EQ(clsExitWindows(*platform).ExitWindows(c.option), c.flags.has_value());
        EXPECT_EQ(test::readText(dir / "events.log"), c.event);
    }
}

}  // namespace
}  // namespace sectorama
