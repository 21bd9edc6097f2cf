// The licence the package states is the one every source file carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// Only this exact text counts; it must appear somewhere in a file's opening bytes.
constexpr const char* kSpdx = "SPDX-License-Identifier: GPL-3.0-or-later";

// Returns at most the first 400 bytes; a file that cannot be opened reads nothing and gives an
// empty string.
std::string head(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text(400, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Trims to what was actually read, so a 120-byte file gives 120 bytes, not 400 with trailing
    // zeros.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Matching is by extension or by the exact name, so a file ending in ".hpp" or ".txt" is not
// checked.
bool isSource(const fs::path& file) {
    const std::string name = file.filename().string();
    const std::string ext = file.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".cmake" || name == "CMakeLists.txt";
}

TEST(Licence, EverySourceFileAndScriptSaysGplThreeOrLater) {
    const fs::path source = SECTORAMA_SOURCE_DIR;
    // Both phrases must lie within the LICENSE's first 400 bytes.
    const std::string licence = head(source / "LICENSE");
    EXPECT_NE(licence.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    EXPECT_NE(licence.find("Version 3"), std::string::npos);
    std::ifstream copyright(source / "debian/copyright");
    const std::string text{std::istreambuf_iterator<char>(copyright), {}};
    EXPECT_NE(text.find("License: GPL-3.0-or-later"), std::string::npos);
    EXPECT_EQ(text.find("All rights reserved"), std::string::npos);

    std::vector<std::string> without;
    for (const char* folder : {"src", "tests", "tools", "fuzz", "bench", "cmake", "scripts"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / folder)) {
            if (!entry.is_regular_file()) continue;
            // Under scripts every regular file is checked, whatever its extension.
            const bool script = std::string_view(folder) == "scripts";
            if (!script && !isSource(entry.path())) continue;
            if (head(entry.path()).find(kSpdx) == std::string::npos)
                without.push_back(fs::relative(entry.path(), source).string());
        }
    }
    // Collecting every offender first lets one failure name them all.
    EXPECT_TRUE(without.empty()) << "without the SPDX line: " << ::testing::PrintToString(without);
}

}  // namespace
}  // namespace sectorama
