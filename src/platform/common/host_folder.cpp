// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a host folder: the same on every backend, since a virtual machine's folders are
// host folders too.
#include <filesystem>

#include "platform/platform.h"

namespace sectorama {

std::vector<std::string> Platform::filesIn(std::string_view folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && !it->is_symlink(typeError))
            names.push_back(it->path().filename().string());
    }
    return names;
}

}  // namespace sectorama
