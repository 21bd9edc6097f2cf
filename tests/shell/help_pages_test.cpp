// SPDX-License-Identifier: GPL-3.0-or-later
// The help pages lie beside the built program, one for every panel, and their links lead to
// pages that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "shell/panel_catalog.h"
#include "support/machine_builder.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

TEST(HelpPages, EveryPanelHasItsPageBesideTheProgramAndEveryLinkLeadsToAPage) {
    const fs::path folder = fs::path(SECTORAMA_CLI_PATH).parent_path() / "help";
    const std::regex link("href=\"([^\"#]+)\"");
    for (const PanelInfo& panel : kPanelCatalog) {
        SCOPED_TRACE(panel.helpPage);
        const std::string page = test::readText(folder / panel.helpPage);
        ASSERT_FALSE(page.empty());
        EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
        for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
             it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(fs::exists(folder / (*it)[1].str())) << (*it)[1].str();
    }
}

}  // namespace
}  // namespace sectorama
