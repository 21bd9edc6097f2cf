// Mount and Unmount: the tool's command lines as argument vectors, the explorer only when asked,
// and no tool started for an image whose size is unknown.
#include <gtest/gtest.h>

#include <cmath>

#include "mount/mount_commands.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

TEST(MountCommands, TheAttachCommandOfEachExample) {
    struct Case {
        double sizeMiB;
        const char* path;
        const char* size;
    };
    const Case cases[] = {
        {2048.5, R"(C:\img\sys.RAWC)", "2148M"},
        {1048576000.0 / (1 << 20), "/images/my disk.RAWC", "1100M"},
        {5368709120.0 / (1 << 20), "/images/big.RAWT", "5220M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> size = attachSizeArgument(c.sizeMiB);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, c.size);
        EXPECT_EQ(attachCommand("0", c.path, *size, "x:"),
                  (ProgramCommand{"filedisk", {"/mount", "0", c.path, c.size, "x:"}}));
    }
    EXPECT_EQ(detachCommand("x:"), (ProgramCommand{"filedisk", {"/umount", "x:"}}));
    EXPECT_EQ(explorerCommand("x:"), (ProgramCommand{"explorer", {"x:"}}));
    for (const double unusable : {std::nan(""), -1.0, HUGE_VAL})
        EXPECT_FALSE(attachSizeArgument(unusable));
    EXPECT_FALSE(attachSizeArgument(std::nullopt));
}

// On a virtual machine the programs go to events.log, each argument quoted on its own.
struct MountMachine {
    MountMachine() {
        test::MachineBuilder(dir.path()).write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }
    std::string events() const { return test::readText(dir / "events.log"); }
    test::TempDir dir;
    std::unique_ptr<Platform> platform;
    test::ScriptedMessages messages;
};

TEST(MountCommands, MountStartsTheToolAndTheExplorerOnlyWhenAsked) {
    const MountImageModel image{"/images/my disk.RAWC", 1000.0, "FAT32", true, true};
    for (bool view : {true, false}) {
        SCOPED_TRACE(view);
        MountMachine m;
        EXPECT_TRUE(mountImage(*m.platform, m.messages, image, {"3", "q:", view}));
        EXPECT_EQ(m.events(),
                  std::string("start filedisk /mount 3 '/images/my disk.RAWC' 1100M q:\n") +
                      (view ? "start explorer q:\n" : ""));
        EXPECT_TRUE(m.messages.shown.empty());
    }
    MountMachine m;
    EXPECT_TRUE(unmountImage(*m.platform, m.messages, "q:"));
    EXPECT_EQ(m.events(), "start filedisk /umount q:\n");
}

TEST(MountCommands, AnImageOfUnknownSizeIsNotMounted) {
    struct Case {
        const char* name;
        MountImageModel image;
    };
    const Case cases[] = {
        {"no image chosen", {"", std::nullopt, "", true, true}},
        {"dialog cancelled after a choice", {"", 1000.0, "FAT32", true, true}},
        {"file never opened", {"/images/gone.RAWC", std::nullopt, "", true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountMachine m;
        EXPECT_FALSE(mountImage(*m.platform, m.messages, c.image, {}));
        ASSERT_EQ(m.messages.shown.size(), 1u);
        EXPECT_EQ(m.messages.shown[0].text, kNoImageToMount);
        EXPECT_EQ(m.messages.shown[0].icon, MsgIcon::Warning);
        EXPECT_EQ(m.events(), "");
    }
}

}  // namespace
}  // namespace sectorama
