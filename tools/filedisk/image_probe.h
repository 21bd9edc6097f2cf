// SPDX-License-Identifier: GPL-3.0-or-later
// What an image file holds: a FAT or NTFS file system, and whether the file reaches to the end
// of it (a truncated image does not, and is attached read-only since writes past its end fail).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace filedisk {

enum class FsFamily { Fat, Ntfs };

struct ImageFacts {
    FsFamily family = FsFamily::Fat;
    std::string fsName;  // "FAT", "FAT32", "NTFS"
    uint64_t fileBytes = 0;
    uint64_t fileSystemBytes = 0;  // what its boot sector says the volume spans
    bool truncated() const { return fileBytes < fileSystemBytes; }
};

// The facts of the open image file `fd` of `fileBytes` bytes, or the reason it is no image
// (shorter than a sector, or neither FAT nor NTFS); `name` is what the reason calls it.
std::variant<ImageFacts, std::string> probeImage(int fd, uint64_t fileBytes,
                                                 const std::string& name);

}  // namespace filedisk
