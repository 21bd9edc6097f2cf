// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/mount_table.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace sectorama {

namespace fs = std::filesystem;

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string unescapeOctal(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The three digits sit at i+1 to i+3, so i+3 must be a valid index; a backslash with a
        // shorter tail is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            int value = 0;
            auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
            // Only three characters that all parse as octal become one byte: "\040" gives 32, a
            // blank. For "\09x", parsing stops at '9', so end falls short and the backslash is
            // copied as a plain character.
            if (ec == std::errc() && end == digits.data() + digits.size()) {
                out += static_cast<char>(value);
                // Skips the three digits; the loop's ++i then moves past the last one.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw" with any number of optional
// fields before the "-".
std::optional<MountEntry> parseLine(const std::string& line) {
    std::istringstream in(line);
    std::string id, parent, numbers, root, mountPoint, options, field;
    // The six fixed fields are the mount id, the parent id, major:minor, the root, the mount point
    // and the per-mount options.
    if (!(in >> id >> parent >> numbers >> root >> mountPoint >> options)) return std::nullopt;
    // Optional fields are skipped up to the "-" separator. If the line ends first, `field` is not
    // "-" and the check below rejects the line.
    while (in >> field && field != "-") {
    }
    MountEntry entry;
    if (field != "-" || !(in >> entry.type >> entry.source)) return std::nullopt;
    const auto colon = numbers.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // A from_chars failure leaves the number at its initial 0 and does not reject the line; "98:0"
    // gives major 98 and minor 0.
    std::from_chars(numbers.data(), numbers.data() + colon, entry.major);
    std::from_chars(numbers.data() + colon + 1, numbers.data() + numbers.size(), entry.minor);
    // Unescaping comes after the split, because the escapes are what keep a path with blanks
    // inside one field.
    entry.root = unescapeOctal(root);
    entry.mountPoint = unescapeOctal(mountPoint);
    entry.source = unescapeOctal(entry.source);
    return entry;
}

bool isUnder(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") return true;
    // The character after the prefix must be '/', so "/mnt" holds "/mnt/a" but not "/mnt2". That
    // index exists, because a path that starts with the mount point and is not equal to it is
    // longer.
    return path == mountPoint || (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
}

}  // namespace

std::vector<MountEntry> readMountTable(const fs::path& mountinfo) {
    std::vector<MountEntry> table;
    // An unreadable file leaves the stream failed, so the loop ends at once; lines parseLine
    // rejects are dropped one at a time.
    std::ifstream in(mountinfo);
    for (std::string line; std::getline(in, line);) {
        if (auto entry = parseLine(line)) table.push_back(std::move(*entry));
    }
    return table;
}

std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& table, const fs::path& path) {
    const std::string text = path.string();
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : table) {
        const std::string point = entry.mountPoint.string();
        if (!isUnder(text, point)) continue;
        // A longer point is a deeper mount: "/home" (5 characters) beats "/" (1). The >= lets a
        // later entry on the same point replace an earlier one, so the last one in table order
        // wins.
        if (best == nullptr || point.size() >= best->mountPoint.string().size()) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

std::optional<fs::path> mountPointOf(const std::vector<MountEntry>& table, unsigned major,
                                     unsigned minor) {
    for (const MountEntry& entry : table) {
        // Bind mounts of a subfolder on the same device have a root other than "/" and are passed
        // over; the first whole mount in table order is returned.
        if (entry.major == major && entry.minor == minor && entry.root == "/")
            return entry.mountPoint;
    }
    return std::nullopt;
}

std::optional<fs::path> nearestExisting(const fs::path& path) {
    std::error_code ec;
    // A relative path is joined to the current folder here, before any component is checked.
    fs::path candidate = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    while (true) {
        // canonical fails for a path that does not exist, so each failure moves one level up:
        // "/a/b/new" is followed by "/a/b".
        fs::path resolved = fs::canonical(candidate, ec);
        if (!ec) return resolved;
        // The root is its own parent; reaching it without success means no part of the path could
        // be resolved.
        if (candidate == candidate.parent_path()) return std::nullopt;
        candidate = candidate.parent_path();
    }
}

}  // namespace sectorama
