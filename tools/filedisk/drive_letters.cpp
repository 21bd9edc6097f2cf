// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive_letters.h"

#include <cctype>
#include <cstdlib>

#include "platform/common/ascii_case.h"
#include "platform/linux/mount_table.h"

namespace filedisk {

namespace fs = std::filesystem;

// Exactly two characters, a letter and then a colon: "X:" gives 'x', while "1:", "x" and "xy:"
// give nullopt. Lowering the letter makes x: and X: share one mount point and one record.
std::optional<char> parseLetter(std::string_view text) {
    if (text.size() != 2 || text[1] != ':' ||
        std::isalpha(static_cast<unsigned char>(text[0])) == 0)
        return std::nullopt;
    return sectorama::asciiLower(text[0]);
}

// A variable that is unset or empty falls back to the default folder.
Places Places::fromEnvironment() {
    const char* media = std::getenv("SECTORAMA_FILEDISK_MEDIA");
    const char* state = std::getenv("SECTORAMA_FILEDISK_STATE");
    return {
        media != nullptr && *media != '\0' ? fs::path(media) : fs::path("/media/sectorama"),
        state != nullptr && *state != '\0' ? fs::path(state) : fs::path("/run/sectorama/filedisk")};
}

bool isMountPoint(const fs::path& dir) {
    std::error_code ec;
    // Relative paths and symbolic links are resolved, because mountinfo lists absolute resolved
    // paths; on error `wanted` is left empty.
    const fs::path wanted = fs::weakly_canonical(dir, ec);
    for (const sectorama::MountEntry& entry : sectorama::readMountTable("/proc/self/mountinfo")) {
        if (entry.mountPoint == wanted) return true;
    }
    return false;
}

}  // namespace filedisk
