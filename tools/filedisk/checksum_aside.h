// SPDX-License-Identifier: GPL-3.0-or-later
// A read/write attachment and the image's checksum, FILE.sha256, which describes the image as it
// was made: once the image was written through a letter the checksum no longer holds, and a check
// against it would only report a mismatch. So /umount renames it FILE.sha256.old, kept for
// reference but found by no check.
//
// Written means: at /umount the image file's size or modification time differs from what they
// were at /mount (the loop device writes through the file, which sets its time), or its loop
// device is still held by someone and may write yet. A file system driver that mounts read/write
// may write by itself (marking the volume in use), so a read/write attachment nearly always
// counts as written.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "mount_record.h"

namespace filedisk {

// The file's identity, size and modification time now; nullopt when it cannot be examined.
std::optional<FileStamp> stampOf(const std::filesystem::path& file);
// The same of a file examined already.
FileStamp stampOf(const struct stat& st);

// At /mount read/write: the warning that the image's checksum will no longer match, to `err`,
// when the image has one.
void warnOfChecksum(const std::filesystem::path& image, char letter, std::ostream& err);

// At /umount of a read/write attachment, after its loop device was detached (`stillHeld` when it
// was not): renames the checksum of an image that was written, and says so. The checksum of
// another file that has taken the image's name meanwhile is left alone.
void setChecksumAside(const MountRecord& record, bool stillHeld, char letter, std::ostream& out,
                      std::ostream& err);

}  // namespace filedisk
