// SPDX-License-Identifier: GPL-3.0-or-later
#include "checksum_aside.h"

#include <sys/stat.h>

#include <ostream>

#include "rescue/image_checksum.h"

namespace filedisk {

namespace fs = std::filesystem;

namespace {

// "x" becomes "x:", the letter as the messages show it.
std::string letterText(char letter) {
    return std::string(1, letter) + ":";
}

fs::path checksumOf(const fs::path& image) {
    return sectorama::checksumPathOf(image.string());
}

// symlink_status does not follow links, so a checksum that is a symbolic link counts as there even
// when it points nowhere; an error counts as absent.
bool isThere(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

}  // namespace

// The modification time in nanoseconds since the epoch: tv_sec 2 and tv_nsec 5 give 2000000005, so
// a change of even one nanosecond makes two stamps differ.
FileStamp stampOf(const struct stat& st) {
    return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<uint64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// stat follows symbolic links; a missing or unreadable file gives nullopt.
std::optional<FileStamp> stampOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

void warnOfChecksum(const fs::path& image, char letter, std::ostream& err) {
    const fs::path checksum = checksumOf(image);
    if (!isThere(checksum)) return;
    err << "filedisk: warning: " << checksum.string()
        << " will no longer match the image once anything is written through " << letterText(letter)
        << "; it is renamed " << checksum.string() << ".old when " << letterText(letter)
        << " is unmounted after a write\n";
}

void setChecksumAside(const MountRecord& record, bool stillHeld, char letter, std::ostream& out,
                      std::ostream& err) {
    // A read-only attachment cannot have written the image, and a record without the stamp taken
    // at /mount leaves nothing to compare.
    if (record.readOnly || !record.attached) return;
    const std::optional<FileStamp> now = stampOf(record.image);
    // When the image's name now names another file, or none, that file's checksum is left alone.
    if (!now || !now->sameFile(*record.attached)) return;
    // A detached device with the same size and time wrote nothing. A device still held is counted
    // as written whatever the stamp says, since it may write yet.
    if (!stillHeld && *now == *record.attached) return;
    const fs::path checksum = checksumOf(record.image);
    if (!isThere(checksum)) return;
    // For "img.sha256" this gives "img.sha256.old". On POSIX, fs::rename replaces an .old file
    // that is already there.
    const fs::path old = checksum.string() + ".old";
    std::error_code ec;
    fs::rename(checksum, old, ec);
    // A failed rename is only a warning, and /umount goes on.
    if (ec) {
        err << "filedisk: warning: " << checksum.string()
            << " no longer matches the image, which was written through " << letterText(letter)
            << ", and could not be renamed " << old.string() << ": " << ec.message() << '\n';
        return;
    }
    out << checksum.string() << " was renamed " << old.string()
        << ": the image was written through " << letterText(letter)
        << ", so it no longer matches\n";
}

}  // namespace filedisk
