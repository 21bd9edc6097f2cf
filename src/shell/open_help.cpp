// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/open_help.h"

#include <filesystem>

#include "shell/panel_catalog.h"

namespace sectorama {

// For example, with folder "/opt/x/bin" and page "hlp_img.htm", it tries
// "/opt/x/bin/help/hlp_img.htm", then "/opt/x/share/sectorama/help/hlp_img.htm" once
// lexically_normal folds "bin/..".
std::string helpPagePath(Platform& platform, Panel visible) {
    const PanelInfo* info = panelInfo(visible);
    if (info == nullptr) return {};
    const std::string folder = platform.programFolder();
    const std::string beside = folder + "/help/" + info->helpPage;
    if (platform.fileAttributes(beside).exists()) return beside;
    const std::string installed =
        (std::filesystem::path(folder) / kInstalledHelpFolder / info->helpPage)
            .lexically_normal()
            .string();
    // When neither page exists the beside path is still returned, so only a panel without a
    // catalogue row gives empty text.
    return platform.fileAttributes(installed).exists() ? installed : beside;
}

void openHelp(Platform& platform, Panel visible) {
    const std::string path = helpPagePath(platform, visible);
    if (!path.empty()) platform.openDocument(path);
}

}  // namespace sectorama
