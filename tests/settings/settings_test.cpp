// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "platform/common/ini_settings_store.h"
#include "platform/virtual/virtual_platform.h"
#include "settings/settings.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::TempDir;

// Each test gets a fresh temporary folder with a machine written into it and a virtual platform
// loaded from it, so stored settings never leak between tests.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        test::MachineBuilder(dir.path()).write();
        platform = loadVirtualMachine(dir.path().string()).platform;
        ASSERT_TRUE(platform);
    }
    // Appends a subkey path that starts with a backslash to the program's key.
    std::string key(const std::string& setting) const { return std::string(kProgramKey) + setting; }

    TempDir dir;
    // Declared after dir, so the platform is destroyed before the folder it uses.
    std::unique_ptr<Platform> platform;
};

// An unset value reads as empty text. Storing creates every missing key on the path, and a second
// store overwrites the first.
TEST_F(Settings, MissingReadsAsEmptyAndWritesCreateWhatIsMissing) {
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), ""), "");
    EXPECT_TRUE(
        storeSetting(*platform, kHkeyLocalMachine, key(R"(\attributes\Drv0)"), "194", "38"));
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, key(R"(\attributes\Drv0)"), "194"), "38");
    // Storing under Drv0 must create only that key, not its sibling.
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, key(R"(\attributes\Drv1)"), "194"), "");
    EXPECT_TRUE(storeSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), "", "1"));
    EXPECT_TRUE(storeSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), "", "0"));
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), ""), "0");
}

TEST_F(Settings, NamesMatchExactlyAndEmptyDataReadsBackEmpty) {
    const std::string drv = key(R"(\attributes\Drv0)");
    storeSetting(*platform, kHkeyLocalMachine, drv, "Temp", "40");
    // Value names are compared case-sensitively: "temp" does not find "Temp".
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, drv, "temp"), "");
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, drv, "Temp"), "40");
    storeSetting(*platform, kHkeyLocalMachine, drv, "5", "");
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, drv, "5"), "");
    // Data the INI form must escape, and a value longer than the old 255-character limit.
    const std::string awkward = "a=b; [c]\\d\r\nline2 " + std::string(300, 'x');
    storeSetting(*platform, kHkeyLocalMachine, drv, "odd=name]", awkward);
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, drv, "odd=name]"), awkward);
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, drv, "Temp"), "40");
}

TEST_F(Settings, AStoreThatCannotBeWrittenFailsSilentlyAndKeepsTheOldValue) {
    storeSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), "", "1");
    // A directory in the place of the temporary file makes the write fail before the store file is
    // touched.
    std::filesystem::create_directory(dir /
                                      "registry.ini.tmp");  // the temporary file cannot be made
    EXPECT_FALSE(storeSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), "", "0"));
    EXPECT_EQ(loadSetting(*platform, kHkeyLocalMachine, key(R"(\bootitem)"), ""), "1");
    // The same key under another root reads nothing, so values are kept apart per root.
    EXPECT_EQ(loadSetting(*platform, 0x80000001u, key(R"(\bootitem)"), ""), "");
}

TEST(IniSettingsStore, AnInterruptedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const auto file = dir / "registry.ini";
    IniSettingsStore store(file);
    ASSERT_TRUE(store.store("K", "v", "old"));
    // A crash between writing the temporary file and renaming it leaves only a stray temp file.
    std::ofstream(file.string() + ".tmp") << "[K]\nv=ha";
    EXPECT_EQ(store.load("K", "v"), "old");
    ASSERT_TRUE(store.store("K", "v", "new"));
    EXPECT_EQ(store.load("K", "v"), "new");
    // A successful store renames its temporary file into place, so none is left behind.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

}  // namespace
}  // namespace sectorama
