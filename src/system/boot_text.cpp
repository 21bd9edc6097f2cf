// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/boot_text.h"

#include <string>

namespace sectorama {

// Passes kBootFileLimit to readWholeFile as the bound on a boot file's size.
WholeFile loadBootText(Platform& platform, std::string_view path) {
    return readWholeFile(platform, path, kBootFileLimit);
}

OsError saveBootText(Platform& platform, std::string_view path, std::string_view text) {
    // Taken before the attributes are cleared, so that a failed write can put them back.
    const FileAttributesResult before = platform.fileAttributes(path);
    // Cleared first as the system wants before a protected file is replaced.
    SetAttributes(platform, path, 0);
    // The CR LF ends the last line; textWithEntry leaves it off.
    const OsError written = writeWholeFile(platform, path, std::string(text) + "\r\n");
    if (written.code != 0) {
        // A file that did not exist before gets no attributes set.
        if (before.exists()) SetAttributes(platform, path, before.attributes);
        return written;
    }
    // A successful write always leaves kBootFileAttributes, whatever the file had before.
    SetAttributes(platform, path, kBootFileAttributes);
    return {};
}

bool SetAttributes(Platform& platform, std::string_view OfThis, uint32_t ToThis) {
    // True only when the platform reports code 0.
    return platform.setFileAttributes(OfThis, ToThis).code == 0;
}

}  // namespace sectorama
