// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/attribute_record.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/common/read_only_mode.h"

namespace sectorama {

namespace fs = std::filesystem;

namespace {

// This caps what is read from a record, so an oversized record costs no more than these bytes.
constexpr std::size_t kRecordLimit = 64;  // "hidden system" and a line end fit many times

// A missing record reads as no bits, because the stream fails and gcount() is 0. Words are split
// on whitespace, words other than these two are ignored, and a repeated word only sets its bit
// again.
uint32_t readRecord(const fs::path& record) {
    std::ifstream in(record);
    std::string text(kRecordLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    uint32_t bits = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word == "hidden") bits |= kFileAttributeHidden;
        if (word == "system") bits |= kFileAttributeSystem;
    }
    return bits;
}

}  // namespace

// For example, "dir/a.img" gives "dir/.a.img.attributes", a hidden name beside the file.
fs::path attributeRecordOf(const fs::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".attributes");
}

FileAttributesResult recordedAttributes(const fs::path& file) {
    struct stat st {};
    // The error is the errno of stat, for example ENOENT when nothing is there.
    if (::stat(file.c_str(), &st) != 0) return {{errno}};
    // A folder reports only the directory bit; no record is read for it.
    if (S_ISDIR(st.st_mode)) return {{}, kFileAttributeDirectory};
    // The file counts as read-only only when nobody has write permission: mode 0444 gives
    // read-only, 0644 does not.
    const uint32_t readOnly = (st.st_mode & 0222) == 0 ? kFileAttributeReadOnly : 0;
    return {{}, readOnly | readRecord(attributeRecordOf(file))};
}

OsError recordAttributes(const fs::path& file, uint32_t attributes) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {errno};
    // Only regular files take attributes: a folder gives EISDIR, anything else EINVAL.
    if (!S_ISREG(st.st_mode)) return {S_ISDIR(st.st_mode) ? EISDIR : EINVAL};
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = modeForReadOnly(mode, (attributes & kFileAttributeReadOnly) != 0);
    // chmod runs only when the mode must change. A later failure to write the record leaves this
    // mode change in place.
    if (wanted != mode && ::chmod(file.c_str(), wanted) != 0) return {errno};
    std::string words;
    if ((attributes & kFileAttributeHidden) != 0) words += "hidden";
    // With both bits set, the record reads "hidden system".
    if ((attributes & kFileAttributeSystem) != 0) words += words.empty() ? "system" : " system";
    const fs::path record = attributeRecordOf(file);
    // With neither hidden nor system asked for, the record is removed instead of written empty.
    if (words.empty()) {
        forgetAttributes(file);
        return {};
    }
    std::ofstream out(record, std::ios::trunc);
    out << words << '\n';
    out.flush();
    // EIO when writing or flushing the record failed.
    return out ? OsError{} : OsError{EIO};
}

void forgetAttributes(const fs::path& file) {
    std::error_code ec;
    // The error is dropped, so a record that was never there is no failure.
    fs::remove(attributeRecordOf(file), ec);
}

void moveAttributes(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::path record = attributeRecordOf(from);
    // When from has no record, a stale record at to is removed, so the file that takes to's place
    // brings no attributes of the one it replaced.
    if (fs::exists(record, ec))
        fs::rename(record, attributeRecordOf(to), ec);
    else
        forgetAttributes(to);
}

}  // namespace sectorama
