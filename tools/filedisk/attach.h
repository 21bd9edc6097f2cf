// SPDX-License-Identifier: GPL-3.0-or-later
// filedisk /mount and /umount on Linux: an image file attached through a loop device and mounted
// on its letter's folder with the file system's driver (the kernel's when it has one, else the
// FUSE one), and detached again by the letter's record.
#pragma once

#include <iosfwd>
#include <string>

#include "caller.h"
#include "drive_letters.h"

namespace filedisk {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

struct MountRequest {
    std::string deviceNumber;  // recorded; the letter is what names the attachment here
    std::string image;
    char letter = 'x';
    // Attach read/write (--read-write); otherwise, and always for an image shorter than its file
    // system or one that cannot be written, read-only.
    bool readWrite = false;
};

// Messages go to `out` (what was done) and `err` (why not, and warnings); returns an exit status.
// Whatever a failed mount had set up (loop device, folder) is undone before it returns. An image
// that a loop device holds already (filedisk's or anyone's) is attached again only when both
// attachments are read-only. /umount of a read/write attachment renames the checksum of an image
// that was written (checksum_aside.h).
// The image is opened, checked and attached with `caller`'s rights (caller.h): read/write only
// when asked and the caller may write it; otherwise read-only with a warning.
int mountImage(const Places& places, const Caller& caller, const MountRequest& request,
               std::ostream& out, std::ostream& err);
int unmountImage(const Places& places, char letter, std::ostream& out, std::ostream& err);

}  // namespace filedisk
