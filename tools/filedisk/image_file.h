// SPDX-License-Identifier: GPL-3.0-or-later
// The image file, opened once with the caller's rights and never through a symbolic link. What
// filedisk learns of the image (its kind, its identity, its file system) and what it attaches to
// the loop device all come from this one descriptor, so that a name swapped meanwhile changes
// nothing.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <variant>

#include "caller.h"
#include "platform/common/unique_fd.h"

namespace filedisk {

struct OpenedImage {
    sectorama::UniqueFd fd;
    // As the kernel names the opened file (and so a loop device's backing file): absolute, links
    // in its folders resolved.
    std::filesystem::path name;
    struct stat st {};
    bool writable = false;  // opened for reading and writing
    // When writing was asked for and the caller may not write the file: why not.
    std::string notWritable;
};

// Opens `path` as `caller` for reading, and for writing too when `forWriting` and the caller may
// write it. Refused, with the reason: a symbolic link, a file the caller cannot read, anything but
// a regular file, a name with a line break.
std::variant<OpenedImage, std::string> openImage(const Caller& caller,
                                                 const std::filesystem::path& path,
                                                 bool forWriting);

// Gives up the image's write access (the same file, reopened read-only); false when it cannot.
bool keepReadOnly(OpenedImage& image);

}  // namespace filedisk
