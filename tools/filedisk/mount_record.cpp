// SPDX-License-Identifier: GPL-3.0-or-later
#include "mount_record.h"

#include <charconv>
#include <fstream>
#include <map>

namespace filedisk {

namespace fs = std::filesystem;

namespace {

// "device:inode:size:modifiedNs"
std::string stampText(const FileStamp& stamp) {
    // Writes the stamp as "device:inode:size:modifiedNs", the form parseStamp reads back; a
    // negative modifiedNs keeps its minus sign, which from_chars accepts for the signed field.
    return std::to_string(stamp.device) + ":" + std::to_string(stamp.inode) + ":" +
           std::to_string(stamp.size) + ":" + std::to_string(stamp.modifiedNs);
}

std::optional<FileStamp> parseStamp(const std::string& text) {
    FileStamp stamp;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Reads one number at `at`: a non-last field must be followed by ':', which is skipped, and
    // the last must end the text exactly. "1:2:3" fails, since its third field reaches the end
    // without a ':'.
    const auto field = [&](auto& value, bool last) {
        const auto [next, ec] = std::from_chars(at, end, value);
        if (ec != std::errc() || (last ? next != end : (next == end || *next != ':'))) return false;
        at = last ? next : next + 1;
        return true;
    };
    // An empty text, as from a record without an attached line, fails on the first field and gives
    // nullopt.
    if (!field(stamp.device, false) || !field(stamp.inode, false) || !field(stamp.size, false) ||
        !field(stamp.modifiedNs, true))
        return std::nullopt;
    return stamp;
}

}  // namespace

bool writeRecord(const fs::path& file, const MountRecord& record) {
    // The temporary sits beside `file`, so the rename stays within one directory and replaces the
    // old record whole.
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "device=" << record.deviceNumber << "\nimage=" << record.image.string()
            << "\nloop=" << record.loopDevice << "\nmountpoint=" << record.mountPoint.string()
            << "\ndriver=" << record.driver << "\nreadonly=" << (record.readOnly ? "yes" : "no")
            << "\n";
        if (record.attached) out << "attached=" << stampText(*record.attached) << "\n";
        out.flush();
        // Returning before the rename leaves any earlier record at `file` untouched.
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
}

std::optional<MountRecord> readRecord(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        // The split is at the first '=', so values may contain '='; a repeated key keeps its last
        // value, and lines without '=' are skipped.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Keys missing from the file read as empty strings, because operator[] inserts them.
    MountRecord record{values["device"],
                       values["image"],
                       values["loop"],
                       values["mountpoint"],
                       values["driver"],
                       values["readonly"] == "yes",
                       parseStamp(values["attached"])};
    if (record.image.empty() || record.loopDevice.empty() || record.mountPoint.empty())
        return std::nullopt;
    return record;
}

}  // namespace filedisk
