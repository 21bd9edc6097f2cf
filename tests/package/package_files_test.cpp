// SPDX-License-Identifier: GPL-3.0-or-later
// The files the package installs besides the programs: the desktop entry and the polkit action
// that lets it start the window as root, the icons, and the manual pages written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/machine_builder.h"
#include "support/run_tool.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = SECTORAMA_SOURCE_DIR;
const fs::path kBuilt = fs::path(SECTORAMA_CLI_PATH).parent_path() / "data";

std::string valueOf(const std::string& text, const std::string& key) {
    std::smatch found;
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    return std::regex_search(text, found, line) ? found[2].str() : std::string();
}

// The window runs as its user; only the disk worker is started through pkexec, and only the action
// naming it may start it, asking for the password each time.
TEST(PackageFiles, TheDesktopEntryStartsTheWindowAsTheUserAndPkexecOnlyTheWorker) {
    const fs::path entry = kBuilt / "sectorama.desktop";
    const std::string desktop = test::readText(entry);
    ASSERT_FALSE(desktop.empty());
    // One main category, so that menus list the program once.
    EXPECT_EQ(valueOf(desktop, "Categories"), "System;Filesystem;");
    EXPECT_EQ(valueOf(desktop, "Icon"), "sectorama");

    const std::string exec = valueOf(desktop, "Exec");
    EXPECT_TRUE(exec.starts_with("/") && exec.ends_with("/sectorama")) << exec;
    EXPECT_EQ(exec.find("pkexec"), std::string::npos) << exec;
    const std::string policy = test::readText(kBuilt / "org.quillfen.sectorama.policy");
    EXPECT_NE(policy.find("<action id=\"org.quillfen.sectorama.worker\">"), std::string::npos);
    EXPECT_NE(policy.find("/libexec/sectorama/sectorama-worker</annotate>"), std::string::npos)
        << "pkexec only starts the program the action names";
    EXPECT_EQ(policy.find("auth_admin_keep"), std::string::npos);
    EXPECT_EQ(policy.find("allow_gui"), std::string::npos);

    if (test::haveTool("desktop-file-validate")) {
        const test::ToolResult checked = test::runTool({"desktop-file-validate", entry.string()});
        EXPECT_EQ(checked.exitCode, 0) << checked.output;
        EXPECT_EQ(checked.output.find("error"), std::string::npos) << checked.output;
    }
    const fs::path dtd = "/usr/share/polkit-1/policyconfig-1.dtd";
    if (test::haveTool("xmllint") && fs::exists(dtd)) {
        const test::ToolResult checked =
            test::runTool({"xmllint", "--noout", "--dtdvalid", dtd.string(),
                           (kBuilt / "org.quillfen.sectorama.policy").string()});
        EXPECT_EQ(checked.exitCode, 0) << checked.output;
    }
}

// Each PNG is as large as the theme folder it lies in says.
// Software centres read the AppStream metadata; it names the desktop entry and the programs.
TEST(PackageFiles, TheAppStreamMetadataValidates) {
    const fs::path metainfo = kSource / "data/org.quillfen.sectorama.metainfo.xml";
    const std::string text = test::readText(metainfo);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">sectorama.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(text.find("<project_license>GPL-3.0-or-later</project_license>"), std::string::npos);
    if (!test::haveTool("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    const test::ToolResult checked =
        test::runTool({"appstreamcli", "validate", "--pedantic", "--no-net", metainfo.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

TEST(PackageFiles, TheIconsHaveTheirSizes) {
    const fs::path theme = kSource / "data/icons/hicolor";
    EXPECT_TRUE(fs::exists(theme / "scalable/apps/sectorama.svg"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::vector<uint8_t> head =
            test::readAt(theme / folder / "apps/sectorama.png", 0, 24);
        ASSERT_EQ(head.size(), 24u);
        EXPECT_EQ(std::string(head.begin() + 12, head.begin() + 16), "IHDR");
        const auto bigEndian = [&](std::size_t at) {
            return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 |
                   uint32_t{head[at + 2]} << 8 | uint32_t{head[at + 3]};
        };
        EXPECT_EQ(bigEndian(16), static_cast<uint32_t>(size));
        EXPECT_EQ(bigEndian(20), static_cast<uint32_t>(size));
    }
}

// The pages written by hand: the window's and its helpers'.
TEST(PackageFiles, TheManualPagesRenderWithoutWarnings) {
    if (!test::haveTool("groff")) GTEST_SKIP() << "groff is not installed";
    for (const char* page : {"sectorama.1", "filedisk.1", "explorer.1", "runchk.1"}) {
        SCOPED_TRACE(page);
        const test::ToolResult checked =
            test::runTool({"groff", "-man", "-ww", "-z", (kSource / "data/man" / page).string()});
        EXPECT_EQ(checked.exitCode, 0);
        EXPECT_EQ(checked.output, "");
    }
}

}  // namespace
}  // namespace sectorama
