// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/block_devices.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>

namespace sectorama {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSysfsSectorBytes = 512;  // sysfs sizes are in 512-byte units whatever the disk

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

// Empty input is rejected, so a bare "sd" or "loop" never counts as a disk.
bool allLetters(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isLower);
}
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

// "<controller>n<namespace>": excludes partitions and the hidden per-path "nvme0c0n1" nodes.
bool nvmeNamespace(std::string_view s) {
    // The rest is split at its first 'n'. For nvme0n1 the rest is 0n1, which gives 0 and 1.
    // nvme0n1p2 fails because 1p2 is not all digits, and nvme0c0n1 fails because 0c0 is not.
    const auto n = s.find('n');
    return n != std::string_view::npos && allDigits(s.substr(0, n)) && allDigits(s.substr(n + 1));
}

// A kind of whole-disk name: the prefix, and a test on what follows it.
struct DiskKind {
    std::string_view prefix;
    bool (*restMatches)(std::string_view);
    bool needsBackingFile;  // loop devices count only while attached to a file
};

// Drive numbers follow this order of kinds. mmcblkNbootM and mmcblkNrpmb fail the digits test.
constexpr DiskKind kDiskKinds[] = {
    {"sd", allLetters, false},    {"nvme", nvmeNamespace, false}, {"vd", allLetters, false},
    {"mmcblk", allDigits, false}, {"hd", allLetters, false},      {"loop", allDigits, true},
};

// Runs of digits compare as numbers and runs of letters by length first, so that sdb < sdaa the
// way the kernel hands out names, and loop2 < loop10.
bool naturalLess(std::string_view a, std::string_view b) {
    // Returns where the run of digits, or of non-digits, that starts at from ends. from must lie
    // inside s.
    auto runEnd = [](std::string_view s, std::size_t from) {
        const bool digit = isDigit(s[from]);
        while (from < s.size() && isDigit(s[from]) == digit) ++from;
        return from;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t ei = runEnd(a, i);
        const std::size_t ej = runEnd(b, j);
        std::string_view ra = a.substr(i, ei - i);
        std::string_view rb = b.substr(j, ej - j);
        // At the same place, a digit run sorts before a letter run.
        if (isDigit(ra[0]) != isDigit(rb[0])) return isDigit(ra[0]);
        if (isDigit(ra[0])) {
            while (ra.size() > 1 && ra[0] == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb[0] == '0') rb.remove_prefix(1);
        }
        // The shorter run comes first: 2 before 10, b before aa. Runs of equal length compare as
        // text.
        if (ra.size() != rb.size()) return ra.size() < rb.size();
        if (ra != rb) return ra < rb;
        i = ei;
        j = ej;
    }
    // When every compared run is equal, the name with less left over sorts first, so sda < sda1.
    // Equal names are not less than each other.
    return a.size() - i < b.size() - j;
}

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // Only the first line counts, and a missing or empty file gives nullopt. Trailing spaces and
    // line ends are trimmed.
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

uint64_t readNumber(const fs::path& file) {
    uint64_t value = 0;
    if (auto text = readText(file))
        std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

std::vector<std::string> entryNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // An unreadable directory, or an error part-way through, ends the listing with whatever was
    // collected; nothing throws.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// Block devices named with '/' in /dev show it as '!' in sysfs (cciss!c0d0).
fs::path nodeOf(const fs::path& dev, std::string name) {
    std::replace(name.begin(), name.end(), '!', '/');
    return dev / name;
}

// What tells one medium from another, most specific first. A loop disk's medium is its file.
std::string mediumOf(const fs::path& diskDir) {
    // The first non-empty file wins, so a WWID is preferred to a serial. A loop disk with neither
    // falls back to its backing file, and a disk with none of these gets an empty string.
    for (const char* file :
         {"wwid", "device/wwid", "serial", "device/serial", "loop/backing_file"}) {
        if (auto text = readText(diskDir / file); text && !text->empty()) return *text;
    }
    return {};
}

// Facts of one device directory; disk-wide facts come from diskDir.
BlockDevice describe(const fs::path& dir, const fs::path& diskDir, const fs::path& dev) {
    BlockDevice device;
    device.name = dir.filename().string();
    device.node = nodeOf(dev, device.name);
    device.sysfsDir = dir;
    // The dev file holds "major:minor"; without a colon, both numbers stay 0.
    if (auto numbers = readText(dir / "dev")) {
        const auto colon = numbers->find(':');
        if (colon != std::string::npos) {
            std::from_chars(numbers->data(), numbers->data() + colon, device.major);
            std::from_chars(numbers->data() + colon + 1, numbers->data() + numbers->size(),
                            device.minor);
        }
    }
    // A whole disk has no partition file, so readNumber gives 0 for it. start is read only for
    // partitions.
    device.partition = static_cast<int>(readNumber(dir / "partition"));
    device.firstSector = device.partition != 0 ? readNumber(dir / "start") : 0;
    device.diskSysfsDir = diskDir;
    // The size file counts 512-byte units whatever the block size, so 2048 means 1 MiB.
    device.sizeBytes = readNumber(dir / "size") * kSysfsSectorBytes;
    // The logical block size comes from the disk's queue, so a partition reports its disk's size.
    // A missing or zero value keeps the default of 512.
    if (const uint64_t logical = readNumber(diskDir / "queue" / "logical_block_size"); logical != 0)
        device.bytesPerSector = static_cast<uint32_t>(logical);
    // The text is compared after trimming, so a file holding "1\n" counts as removable.
    device.removable = readText(diskDir / "removable") == "1";
    device.medium = mediumOf(diskDir);
    device.model = readText(diskDir / "device" / "model").value_or("");
    return device;
}

bool hasBackingFile(const fs::path& diskDir) {
    auto file = readText(diskDir / "loop" / "backing_file");
    return file && !file->empty();
}

}  // namespace

std::vector<BlockDevice> physicalDisks(const fs::path& sysBlock, const fs::path& dev) {
    const std::vector<std::string> names = entryNames(sysBlock);
    std::vector<BlockDevice> disks;
    // Kinds are walked in table order and names are sorted within each kind, so every sd disk
    // comes before any nvme disk.
    for (const DiskKind& kind : kDiskKinds) {
        std::vector<std::string> matching;
        for (const std::string& name : names) {
            std::string_view view(name);
            if (view.starts_with(kind.prefix) && kind.restMatches(view.substr(kind.prefix.size())))
                matching.push_back(name);
        }
        std::sort(matching.begin(), matching.end(), naturalLess);
        for (const std::string& name : matching) {
            const fs::path dir = sysBlock / name;
            // A loop device without a backing file is dropped. For a whole disk, the same
            // directory serves as both the device and the disk.
            if (kind.needsBackingFile && !hasBackingFile(dir)) continue;
            BlockDevice disk = describe(dir, dir, dev);
            // A device whose size reads as zero, or cannot be read, is left out.
            if (disk.sizeBytes != 0) disks.push_back(std::move(disk));
        }
    }
    return disks;
}

std::vector<BlockDevice> partitionsOf(const BlockDevice& disk, const fs::path& dev) {
    std::vector<BlockDevice> partitions;
    for (const std::string& name : entryNames(disk.sysfsDir)) {
        const fs::path dir = disk.sysfsDir / name;
        std::error_code ec;
        // Only subdirectories that hold a partition file are partitions; other entries of the
        // disk's directory are skipped.
        if (!fs::exists(dir / "partition", ec)) continue;
        partitions.push_back(describe(dir, disk.sysfsDir, dev));
    }
    // Partitions are sorted by number, since directory listing order is unspecified.
    std::sort(partitions.begin(), partitions.end(),
              [](const BlockDevice& a, const BlockDevice& b) { return a.partition < b.partition; });
    return partitions;
}

std::optional<BlockDevice> blockDeviceByNumber(const fs::path& sysBlock, const fs::path& dev,
                                               unsigned major, unsigned minor) {
    const std::string number = std::to_string(major) + ":" + std::to_string(minor);
    std::error_code ec;
    // dev/block/M:m is resolved to the device's real directory. canonical sets ec when the number
    // names nothing, and that gives nullopt.
    const fs::path dir =
        fs::canonical((sysBlock / ".." / "dev" / "block" / number).lexically_normal(), ec);
    if (ec) return std::nullopt;
    const bool isPartition = fs::exists(dir / "partition", ec);
    // A partition's parent directory is its disk, so disk-wide facts are read from there.
    return describe(dir, isPartition ? dir.parent_path() : dir, dev);
}

}  // namespace sectorama
