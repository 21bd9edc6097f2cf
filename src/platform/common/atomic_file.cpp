// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/common/unique_fd.h"

namespace sectorama {

bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    std::error_code ec;
    // An error here is ignored; a missing folder then makes the open below fail.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Example: "settings.ini" is written through "settings.ini.tmp" in the same folder, so the
    // rename stays on one file system.
    const std::filesystem::path temp = file.string() + ".tmp";
    ::unlink(temp.c_str());  // one left by a run that died while writing
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid()) return false;
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd.get(), contents.data() + written, contents.size() - written);
        // An error or zero-byte write ends the loop; the shortfall then makes `ok` false.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // The sync comes before the rename, so the new name never points at content still unwritten.
    const bool ok = written == contents.size() && ::fsync(fd.get()) == 0;
    // Closed before the rename, and also before the temporary file is removed after a failure.
    fd.reset();
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sectorama
