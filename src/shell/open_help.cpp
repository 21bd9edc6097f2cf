#include "shell/open_help.h"

#include "shell/panel_catalog.h"

namespace sectorama {

std::string helpPagePath(Platform& platform, Panel visible) {
    const PanelInfo* info = panelInfo(visible);
    if (info == nullptr) return {};
    return platform.programFolder() + "/help/" + info->helpPage;
}

void openHelp(Platform& platform, Panel visible) {
    const std::string path = helpPagePath(platform, visible);
    if (!path.empty()) platform.openDocument(path);
}

}  // namespace sectorama
