// SPDX-License-Identifier: GPL-3.0-or-later
// Mount and Unmount: the tool's command lines as argument vectors, read/write only when asked and
// then after a warning about the image's checksum, the explorer only when asked and the tool
// succeeded, the tool's failures and warnings shown, and no tool started for an image whose size
// is unknown.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "mount/mount_commands.h"
#include "platform/common/shell_quote.h"
#include "platform/virtual/virtual_platform.h"
#include "support/forwarding_platform.h"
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
        EXPECT_EQ(attachCommand("0", c.path, *size, "x:", false),
                  (ProgramCommand{"filedisk", {"/mount", "0", c.path, c.size, "x:"}}));
        EXPECT_EQ(
            attachCommand("0", c.path, *size, "x:", true),
            (ProgramCommand{"filedisk", {"/mount", "0", c.path, c.size, "x:", "--read-write"}}));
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
                  std::string("run filedisk /mount 3 '/images/my disk.RAWC' 1100M q:\n") +
                      (view ? "start explorer q:\n" : ""));
        EXPECT_TRUE(m.messages.shown.empty());
    }
    MountMachine m;
    EXPECT_TRUE(unmountImage(*m.platform, m.messages, "q:"));
    EXPECT_EQ(m.events(), "run filedisk /umount q:\n");
}

// Read/write reaches the tool only when chosen. An image with a checksum beside it is mounted
// read/write only after a warning that the checksum will no longer match, which can be cancelled.
TEST(MountCommands, ReadWriteIsCarriedToTheToolAfterTheChecksumWarning) {
    struct Case {
        const char* name;
        bool readWrite;
        bool checksum;
        std::deque<MsgAnswer> answers;
        bool warned;
        bool started;
    };
    const Case cases[] = {
        {"read-only with a checksum", false, true, {}, false, true},
        {"read/write without a checksum", true, false, {}, false, true},
        {"read/write with a checksum, OK", true, true, {MsgAnswer::Ok}, true, true},
        {"read/write with a checksum, Cancel", true, true, {MsgAnswer::Cancel}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountMachine m;
        const std::string path = (m.dir / "my disk.RAWC").string();
        std::ofstream(path) << "image";
        if (c.checksum) std::ofstream(path + ".sha256") << "digest";
        m.messages.answers = c.answers;
        const MountImageModel image{path, 1000.0, "FAT32", true, true};
        EXPECT_EQ(mountImage(*m.platform, m.messages, image, {"0", "q:", false, c.readWrite}),
                  c.started);
        ASSERT_EQ(m.messages.shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            const test::ShownMessage& warning = m.messages.shown[0];
            EXPECT_EQ(warning.icon, MsgIcon::Warning);
            EXPECT_EQ(warning.buttons, MsgButtons::OkCancel);
            EXPECT_NE(warning.text.find(path + ".sha256 will no longer match"), std::string::npos)
                << warning.text;
        }
        EXPECT_EQ(m.events(), !c.started
                                  ? ""
                                  : "run filedisk /mount 0 " + shellQuote(path) +
                                        " 1100M q:" + (c.readWrite ? " --read-write" : "") + "\n");
    }
}

// What the tool says reaches the user: its refusal as an error (and no explorer on a letter that
// was not mounted), a warning it gives after mounting as a warning, its exit status when it said
// nothing, and a tool that could not be started as such.
TEST(MountCommands, TheToolsFailuresAndWarningsAreShown) {
    const std::string refusal =
        "filedisk: /images/link.RAWC is a symbolic link: name the image "
        "file itself\nfiledisk: second line\n";
    const std::string warning =
        "filedisk: warning: nobody may not write /images/a.RAWC (Permission denied), so it is "
        "mounted read-only\n";
    struct Case {
        const char* name;
        bool unmount;
        ProgramOutcome outcome;
        bool succeeded;
        MsgIcon icon;
        std::string shown;  // empty: nothing
    };
    const Case cases[] = {
        {"mount refused",
         false,
         {1, refusal},
         false,
         MsgIcon::Error,
         "filedisk: /images/link.RAWC is a symbolic link: name the image file itself\r\n"
         "filedisk: second line"},
        {"mounted with a warning",
         false,
         {0, warning},
         true,
         MsgIcon::Warning,
         warning.substr(0, warning.size() - 1)},
        {"mounted", false, {0, ""}, true, MsgIcon::Error, ""},
        {"failed silently",
         false,
         {3, ""},
         false,
         MsgIcon::Error,
         "filedisk failed with exit status 3."},
        {"not started",
         false,
         {-1, ""},
         false,
         MsgIcon::Error,
         "filedisk could not be started.\r\nIt belongs beside the program or on the search path."},
        {"unmount refused",
         true,
         {1, "filedisk: q: is not mounted\n"},
         false,
         MsgIcon::Error,
         "filedisk: q: is not mounted"},
    };
    const MountImageModel image{"/images/a.RAWC", 1000.0, "FAT32", true, true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MountMachine m;
        test::ForwardingPlatform platform(*m.platform);
        std::vector<std::string> ran;
        platform.onRunProgram = [&](const std::string& program,
                                    const std::vector<std::string>& args) {
            ran.push_back(program + " " + args.front());
            return c.outcome;
        };
        EXPECT_EQ(c.unmount ? unmountImage(platform, m.messages, "q:")
                            : mountImage(platform, m.messages, image, {"0", "q:", true}),
                  c.succeeded);
        EXPECT_EQ(ran,
                  std::vector<std::string>{c.unmount ? "filedisk /umount" : "filedisk /mount"});
        ASSERT_EQ(m.messages.shown.size(), c.shown.empty() ? 0u : 1u);
        if (!c.shown.empty()) {
            EXPECT_EQ(m.messages.shown[0].text, c.shown);
            EXPECT_EQ(m.messages.shown[0].icon, c.icon);
        }
        // The explorer only on a letter that was mounted.
        EXPECT_EQ(m.events(), !c.unmount && c.succeeded ? "start explorer q:\n" : "");
    }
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
