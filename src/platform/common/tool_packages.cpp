// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/tool_packages.h"

#include <string_view>

namespace sectorama {

namespace {

struct ToolPackage {
    std::string_view tool;
    std::string_view package;
};

// Tools are matched by exact name in a linear scan. Several tools share one package, and a tool
// not listed here gets no install hint.
constexpr ToolPackage kToolPackages[] = {
    {"mmd", "mtools"},         {"mcopy", "mtools"},      {"mkfs.vfat", "dosfstools"},
    {"mkntfs", "ntfs-3g"},     {"ntfscp", "ntfs-3g"},    {"ntfsresize", "ntfs-3g"},
    {"ntfs-3g", "ntfs-3g"},    {"fusefat", "fusefat"},   {"ddrescue", "gddrescue"},
    {"xdg-open", "xdg-utils"}, {"mount", "mount"},       {"umount", "mount"},
    {"losetup", "mount"},      {"systemctl", "systemd"},
};

}  // namespace

std::string toolNotStartedText(const std::string& program) {
    // Only the part after the last slash is matched, so /usr/sbin/mkntfs and mkntfs both find
    // ntfs-3g. A name with no slash is used whole.
    const std::string_view name =
        std::string_view(program).substr(program.find_last_of('/') + 1);  // npos + 1 is 0
    std::string text = std::string(name) + " could not be started";
    for (const ToolPackage& known : kToolPackages)
        if (known.tool == name)
            return text + ": install the Debian package " + std::string(known.package);
    return text;
}

}  // namespace sectorama
