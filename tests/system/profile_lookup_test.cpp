// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup boot.ini is read with follows the Windows profile functions' rules.
#include "system/profile_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// Each case gives the file text, the section and key asked for, and the value expected, or no
// value when nothing is found; blanks around the asked names and around the value are dropped, but
// blanks inside the brackets make the section name differ.
TEST(ProfileValue, SectionAndKeyMatching) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Only CRLF or LF end a line, so the last case, with bare CR, finds nothing; a key line
    // without '=' gives an empty value, a value wrapped in double quotes loses them, and a lone or
    // mismatched quote stays.
    const Case cases[] = {
        {"[boot loader]\r\ndefault=multi(0)\\WINDOWS\r\n", "boot loader", "default",
         "multi(0)\\WINDOWS"},
        {"[Boot Loader]\nDEFAULT=x\n", "boot loader", "default", "x"},  // any letter case
        {"  [boot loader]  \r\n  default  =  x y  \r\n", " boot loader ", " default ", "x y"},
        {"[ boot loader ]\r\ndefault=x\r\n", "boot loader", "default", std::nullopt},
        {"[boot]loader] \r\ndefault=x\r\n", "boot]loader", "default", "x"},  // up to the last ']'
        {"default=x\r\n[boot loader]\r\n", "boot loader", "default", std::nullopt},
        {"[boot loader]\r\ntimeout=30\r\n[operating systems]\r\ndefault=x\r\n", "boot loader",
         "default", std::nullopt},
        {"[boot loader]\r\ndefault=first\r\ndefault=second\r\n", "boot loader", "default", "first"},
        {"[boot loader]\r\n[boot loader]\r\ndefault=x\r\n", "boot loader", "default",
         std::nullopt},  // only the first section of a name is searched
        {"[boot loader]\r\ndefault\r\n", "boot loader", "default", ""},
        {"[boot loader]\r\ndefault=\r\n", "boot loader", "default", ""},
        {"[boot loader]\r\ndefault=\"C:\\\"\r\n", "boot loader", "default", "C:\\"},
        {"[boot loader]\r\ndefault='x\"\r\n", "boot loader", "default", "'x\""},
        {"[boot loader]\r\ndefault=\"\r\n", "boot loader", "default", "\""},
        {"[boot loader]\r\ndefault=a=b\r\n", "boot loader", "default", "a=b"},
        {"[boot loader]\r\n;default=x\r\n", "boot loader", "default", std::nullopt},
        {"[boot loader\r\ndefault=x\r\n", "boot loader", "default", std::nullopt},
        {"[boot loader]\rdefault=x\r", "boot loader", "default", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is passed in directly, so these cases read no file and need no virtual machine.
        EXPECT_EQ(profileValue(c.text, c.section, c.key), c.value);
    }
}

TEST(ProfileValue, CutToTheBuffer) {
    const std::string longValue(3000, 'v');
    // A 3000-character value comes back cut to its first 2047 characters.
    EXPECT_EQ(profileValue("[s]\nk=" + longValue + "\n", "s", "k"), std::string(2047, 'v'));
}

TEST(ReadProfileValue, FallbackForAMissingFileSectionOrKey) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "drives/c");
    test::MachineBuilder machine(dir.path());
    // Volume c: keeps its files in the drives/c folder, so the boot.ini written there is read
    // through the virtual platform as c:\boot.ini.
    machine.addImageVolume('c', machine.addDisk(0, 64), {{"root", "drives/c"}});
    machine.write();
    std::ofstream(dir / "drives/c/boot.ini", std::ios::binary)
        << "[boot loader]\r\ndefault=multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS\r\n";
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    const auto lookup = [&](const char* section, const char* key, const char* path) {
        // The fallback carries two trailing blanks, and the expected results lack them, so a
        // fallback comes back with its trailing blanks trimmed.
        return readProfileValue(*platform, section, key, "oops...data not in file!  ", path);
    };
    EXPECT_EQ(lookup("boot loader", "default", R"(c:\boot.ini)"),
              "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS");
    // A missing key, a missing section and a missing file all give the same fallback.
    EXPECT_EQ(lookup("boot loader", "timeout", R"(c:\boot.ini)"), "oops...data not in file!");
    EXPECT_EQ(lookup("operating systems", "default", R"(c:\boot.ini)"), "oops...data not in file!");
    EXPECT_EQ(lookup("boot loader", "default", R"(c:\missing.ini)"), "oops...data not in file!");
}

}  // namespace
}  // namespace sectorama
