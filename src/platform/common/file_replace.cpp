// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/file_replace.h"

#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace sectorama {

OsError replaceHostFile(const std::string& from, const std::string& to) {
    struct stat st {};
    // lstat judges a link itself rather than its target, so rename then replaces the link; a `to`
    // that does not exist fails lstat and is renamed onto directly.
    if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return {EEXIST};
    if (::rename(from.c_str(), to.c_str()) != 0) return {errno};
    return {};
}

}  // namespace sectorama
