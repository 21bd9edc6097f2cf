// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/machine_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/common/ascii_case.h"
#include "platform/virtual/ini_lines.h"

namespace sectorama {

namespace {

// Takes machine.ini one line at a time and writes each key into the section it sits under.
// `kind_`, `current_` and `currentFile_` remember that section between calls, so lines must be fed
// in file order.
class Parser {
  public:
    // Writes straight into the caller's config, so that config must outlive the parser.
    explicit Parser(MachineConfig& config) : config_(config) {}

    // Returns a problem text, empty when the line was taken.
    std::string line(int number, const std::string& raw) {
        // Kept so that section headers and partition keys can record where they were given;
        // crossCheck and layOutMachine quote these numbers in their messages.
        lineNumber_ = number;
        const IniLine split = splitIniLine(raw);
        if (split.kind == IniLine::Kind::Blank) return {};
        // A malformed line carries its problem text in `name`, and that text is returned as the
        // problem.
        if (split.kind == IniLine::Kind::Malformed) return split.name;
        if (split.kind == IniLine::Kind::Section) return section(split.name);
        const std::string& key = split.name;
        const std::string& value = split.value;
        // A key before the first section header has nowhere to go.
        if (kind_ == Kind::None) return "key '" + key + "' outside a section";
        if (kind_ == Kind::Machine) return machineKey(key, value);
        // section() has already created this entry, so operator[] only finds it here.
        if (kind_ == Kind::Disk) return diskKey(config_.disks[current_], key, value);
        if (kind_ == Kind::File) return fileKey(config_.files[currentFile_], key, value);
        // Volume is the only kind left; `current_` holds its letter, and section() created the map
        // entry.
        return volumeKey(config_.volumes[static_cast<char>(current_)], key, value);
    }

  private:
    // Which section the following keys belong to; None until the first header.
    enum class Kind { None, Machine, Disk, Volume, File };

    std::string section(const std::string& name) {
        if (name == "machine") {
            kind_ = Kind::Machine;
            return {};
        }
        // "disk.N" with N from 0 to 999; for example [disk.3] makes disk 3 current and records the
        // header line.
        if (name.starts_with("disk.")) {
            const auto n = iniInteger(name.substr(5));
            if (!n || *n < 0 || *n > 999) return "bad disk number in [" + name + "]";
            // A repeated header is refused before any entry is made, so the first section's keys
            // are never overwritten.
            if (config_.disks.count(static_cast<int>(*n)) != 0)
                return "disk " + std::to_string(*n) + " is given twice";
            kind_ = Kind::Disk;
            current_ = static_cast<int>(*n);
            // operator[] creates the entry the section's keys will fill.
            DiskConfig& disk = config_.disks[current_];
            disk.number = current_;
            disk.line = lineNumber_;
            return {};
        }
        if (name.starts_with("volume.")) {
            const std::string letter = name.substr(7);
            // Only a single lowercase letter is accepted, so [volume.C] or [volume.cd] is refused.
            if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z')
                return "bad drive letter in [" + name + "]";
            if (config_.volumes.count(letter[0]) != 0)
                return "drive letter " + letter + ": is given twice";
            kind_ = Kind::Volume;
            current_ = letter[0];
            VolumeConfig v;
            v.letter = letter[0];
            v.line = lineNumber_;
            config_.volumes[letter[0]] = v;
            return {};
        }
        // The size test sends a bare [file.] with no name on to "unknown section".
        if (name.starts_with("file.") && name.size() > 5) {
            if (config_.files.count(name.substr(5)) != 0) return "[" + name + "] is given twice";
            kind_ = Kind::File;
            currentFile_ = name.substr(5);
            // Path and ranges start empty; a section that never sets `path` is reported by
            // crossCheck.
            config_.files[currentFile_] = FileConfig{currentFile_, lineNumber_, {}, {}, {}};
            return {};
        }
        return "unknown section [" + name + "]";
    }

    // Case-insensitive: "Yes", "TRUE" and "1" give true, "no", "false" and "0" give false,
    // anything else gives nullopt.
    static std::optional<bool> yesNo(const std::string& v) {
        const std::string l = asciiLower(v);
        if (l == "yes" || l == "true" || l == "1") return true;
        if (l == "no" || l == "false" || l == "0") return false;
        return std::nullopt;
    }

    std::string machineKey(const std::string& key, const std::string& value) {
        const auto flag = yesNo(value);
        // The key is checked before the value, so an unknown key is reported even when its value
        // is also bad.
        if (key != "safe_mode" && key != "nt") return "unknown key '" + key + "' in [machine]";
        if (!flag) return key + " must be yes or no, not '" + value + "'";
        (key == "safe_mode" ? config_.safeMode : config_.nt) = *flag;
        return {};
    }

    // Handles the keys that disks and volumes share. `*taken` turns false only for a key that is
    // not one of them, so the caller can try its own keys; when true, the returned text is the
    // problem, or empty.
    std::string faultKey(DeviceFaults& faults, const std::string& key, const std::string& value,
                         bool* taken) {
        *taken = true;
        if (key == "open") {
            const std::string l = asciiLower(value);
            if (l == "ok")
                faults.open = OpenPolicy::Ok;
            else if (l == "denied")
                faults.open = OpenPolicy::Denied;
            else if (l == "missing")
                faults.open = OpenPolicy::Missing;
            else
                return "open must be ok, denied or missing, not '" + value + "'";
        } else if (key == "lock") {
            const std::string l = asciiLower(value);
            if (l != "ok" && l != "refuse") return "lock must be ok or refuse, not '" + value + "'";
            // Either spelling of "ok" in any case unlocks; "refuse" is the only other value taken.
            faults.lockOk = l == "ok";
        } else if (key == "unreadable" || key == "unwritable") {
            return rangesKey(key == "unreadable" ? faults.unreadable : faults.unwritable, key,
                             value);
        } else if (key == "mounted") {
            // Taken verbatim; an empty value leaves the device not mounted.
            faults.mounted = value;
        } else {
            *taken = false;
        }
        return {};
    }

    // The problem text from SectorRanges::parse is prefixed with the key. On success the target is
    // replaced whole, so a second key of the same name wins over the first.
    static std::string rangesKey(SectorRanges& target, const std::string& key,
                                 const std::string& value) {
        std::string problem;
        auto ranges = SectorRanges::parse(value, &problem);
        if (!ranges) return key + ": " + problem;
        target = std::move(*ranges);
        return {};
    }

    // The file named here need not exist yet, unlike an image; a relative path is taken from the
    // config's folder.
    std::string fileKey(FileConfig& file, const std::string& key, const std::string& value) {
        if (key == "unreadable" || key == "unwritable")
            return rangesKey(key == "unreadable" ? file.unreadable : file.unwritable, key, value);
        if (key != "path") return "unknown key '" + key + "' in [file." + file.name + "]";
        if (value.empty()) return "path needs a file name";
        file.path = value;
        if (file.path.is_relative()) file.path = config_.dir / file.path;
        return {};
    }

    // The image must be an existing regular file. The error_code overload makes a failing check
    // read as "does not exist" instead of throwing.
    std::string imageKey(std::filesystem::path& target, const std::string& value) {
        if (value.empty()) return "image needs a file name";
        std::filesystem::path p(value);
        if (p.is_relative()) p = config_.dir / p;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec))
            return "image file '" + value + "' does not exist";
        target = p;
        return {};
    }

    // Fault keys are tried first, so "open", "lock", "unreadable", "unwritable" and "mounted"
    // never reach the disk's own keys below.
    std::string diskKey(DiskConfig& disk, const std::string& key, const std::string& value) {
        bool taken = false;
        std::string problem = faultKey(disk.faults, key, value, &taken);
        if (taken) return problem;
        if (key == "image") return imageKey(disk.image, value);
        if (key == "geometry") return geometryKey(disk, value);
        if (key == "model") {
            disk.model = value;
            return {};
        }
        if (key == "remap") {
            const auto flag = yesNo(value);
            if (!flag) return "remap must be yes or no, not '" + value + "'";
            disk.remap = *flag;
            return {};
        }
        if (key == "nvme") return nvmeKey(disk, value);
        if (key == "usb_bridge") {
            const std::string l = asciiLower(value);
            if (l == "ata16") {
                disk.usbBridge = UsbBridge::Ata16;
            } else if (l == "ata12") {
                disk.usbBridge = UsbBridge::Ata12Only;
            } else if (l == "none") {
                disk.usbBridge = UsbBridge::PassesNothing;
            } else {
                return "usb_bridge must be ata16, ata12 or none, not '" + value + "'";
            }
            return {};
        }
        // A comma-separated list: each entry is trimmed and empty ones are skipped, so "a.bin,
        // ,b.bin" gives two files. Entries are appended in order, so a second smart key adds to
        // the first.
        if (key == "smart") {
            std::stringstream list(value);
            for (std::string item; std::getline(list, item, ',');) {
                std::filesystem::path p(trimmed(item));
                if (p.empty()) continue;
                if (p.is_relative()) p = config_.dir / p;
                std::error_code ec;
                if (!std::filesystem::is_regular_file(p, ec))
                    return "smart file '" + trimmed(item) + "' does not exist";
                disk.smart.push_back(p);
            }
            return {};
        }
        return "unknown key '" + key + "' in [disk." + std::to_string(disk.number) + "]";
    }

    // FILE[, MODEL[, SERIAL[, FIRMWARE]]]
    std::string nvmeKey(DiskConfig& disk, const std::string& value) {
        // A value of only spaces trims to an empty first field, and an empty value gives no
        // fields; both are refused. Five or more fields are refused too.
        std::vector<std::string> fields;
        std::stringstream list(value);
        for (std::string item; std::getline(list, item, ',');) fields.push_back(trimmed(item));
        if (fields.empty() || fields[0].empty() || fields.size() > 4)
            return "nvme must be FILE[, MODEL[, SERIAL[, FIRMWARE]]], not '" + value + "'";
        // Fields not given become empty texts, which the disk takes as its defaults.
        fields.resize(4);
        std::filesystem::path page(fields[0]);
        if (page.is_relative()) page = config_.dir / page;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(page, ec))
            return "nvme file '" + fields[0] + "' does not exist";
        disk.nvme = NvmeDiskConfig{page, fields[1], fields[2], fields[3]};
        return {};
    }

    // "auto" in any case, or an empty value, leaves the geometry to be worked out from the image
    // size.
    static std::string geometryKey(DiskConfig& disk, const std::string& value) {
        if (asciiLower(value) == "auto" || value.empty()) {
            disk.geometry.reset();
            return {};
        }
        const std::string badGeometry =
            "geometry must be auto, C/H/S or C/H/S/B, not '" + value + "'";
        std::vector<int64_t> parts;
        std::stringstream in(value);
        // Each slash-separated part must be a non-negative integer.
        for (std::string item; std::getline(in, item, '/');) {
            const auto n = iniInteger(trimmed(item));
            if (!n || *n < 0) return badGeometry;
            parts.push_back(*n);
        }
        if (parts.size() != 3 && parts.size() != 4) return badGeometry;
        // The disk's size in bytes, C x H x S x B, must be a 64-bit number, as every real disk's
        // is.
        int64_t bytes = parts.size() == 4 ? parts[3] : 512;
        // Multiplies B x C x H x S one step at a time and stops at the first overflow. For
        // example, 1024/255/63 gives 512 x 1024 x 255 x 63 = 8,422,686,720 bytes, which fits.
        const bool overflows = __builtin_mul_overflow(bytes, parts[0], &bytes) ||
                               __builtin_mul_overflow(bytes, parts[1], &bytes) ||
                               __builtin_mul_overflow(bytes, parts[2], &bytes);
        // Cylinders are bounded only by the overflow check; heads, sectors per track and bytes per
        // sector must also fit in 32 bits.
        if (overflows || parts[1] > UINT32_MAX || parts[2] > UINT32_MAX ||
            (parts.size() == 4 && parts[3] > UINT32_MAX))
            return "geometry value out of range in '" + value + "'";
        DiskGeometry g;
        g.cylinders = parts[0];
        g.mediaType = 12;
        g.tracksPerCylinder = static_cast<uint32_t>(parts[1]);
        g.sectorsPerTrack = static_cast<uint32_t>(parts[2]);
        g.bytesPerSector = parts.size() == 4 ? static_cast<uint32_t>(parts[3]) : 512;
        disk.geometry = g;
        return {};
    }

    // Shares faultKey with disks. Whether the disk named here exists, and whether an image and a
    // disk are both given, are checked later by crossCheck, once every section is known.
    std::string volumeKey(VolumeConfig& volume, const std::string& key, const std::string& value) {
        bool taken = false;
        std::string problem = faultKey(volume.faults, key, value, &taken);
        if (taken) return problem;
        if (key == "disk") {
            const auto n = iniInteger(value);
            // Any non-negative number is accepted here; crossCheck later refuses a disk that is
            // not given.
            if (!n || *n < 0) return "disk must be a disk number, not '" + value + "'";
            volume.disk = static_cast<int>(*n);
        } else if (key == "partition") {
            const auto n = iniInteger(value);
            if (!n || *n < 1 || *n > 4) return "partition must be 1 to 4, not '" + value + "'";
            volume.partition = static_cast<int>(*n);
            // Remembered so layOutMachine can point at this line when the partition table does not
            // match.
            volume.partitionLine = lineNumber_;
        } else if (key == "image") {
            std::filesystem::path p;
            // On failure `volume.image` stays unset and only the problem is returned.
            problem = imageKey(p, value);
            if (problem.empty()) volume.image = p;
            return problem;
        } else if (key == "label") {
            volume.label = value;
        } else if (key == "fs") {
            // "auto" in any case is stored as empty, which means the file system is detected from
            // the boot sector.
            volume.fs = asciiLower(value) == "auto" ? std::string() : value;
        } else if (key == "root") {
            std::filesystem::path p(value);
            if (p.is_relative()) p = config_.dir / p;
            std::error_code ec;
            // Unlike images, the root must be an existing folder.
            if (!std::filesystem::is_directory(p, ec))
                return "root folder '" + value + "' does not exist";
            volume.root = p;
        } else {
            return std::string("unknown key '") + key + "' in [volume." + volume.letter + "]";
        }
        return {};
    }

    MachineConfig& config_;
    Kind kind_ = Kind::None;
    // The current disk number, or the current volume letter stored as an int.
    int current_ = 0;
    std::string currentFile_;
    int lineNumber_ = 0;
};

// Whole-file checks once every section is read.
std::string crossCheck(const MachineConfig& config, int* line) {
    for (const auto& [name, file] : config.files) {
        if (file.path.empty()) {
            *line = file.line;
            return "[file." + name + "] has no path";
        }
    }
    for (const auto& [n, disk] : config.disks) {
        if (disk.image.empty()) {
            *line = disk.line;
            return "disk " + std::to_string(n) + " has no image";
        }
    }
    for (const auto& [letter, volume] : config.volumes) {
        *line = volume.line;
        const std::string name = std::string(1, letter) + ":";
        if (volume.image && volume.disk) return "volume " + name + " has both an image and a disk";
        if (!volume.image && !volume.disk)
            return "volume " + name + " needs an image or a disk and partition";
        if (volume.disk && config.disks.count(*volume.disk) == 0)
            return "volume " + name + " names disk " + std::to_string(*volume.disk) +
                   ", which is not given";
        // A partition of 0 means no partition key was given for this volume.
        if (volume.disk && volume.partition == 0)
            return "volume " + name + " needs a partition (1 to 4)";
    }
    return {};
}

}  // namespace

// Stops at the first bad line; the message starts with the file name and the line number, counting
// from 1.
MachineConfigResult readMachineConfig(const std::filesystem::path& dir) {
    MachineConfig config;
    config.dir = dir;
    config.iniFile = dir / "machine.ini";
    const std::string file = config.iniFile.string();
    std::ifstream in(config.iniFile);
    if (!in) return {std::nullopt, file + ": cannot be read (missing or not accessible)"};
    Parser parser(config);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string problem = parser.line(number, raw);
        if (!problem.empty())
            return {std::nullopt, file + ":" + std::to_string(number) + ": " + problem};
    }
    // bad() marks a failed read; a plain end of file also ends the loop and is not an error.
    if (in.bad()) return {std::nullopt, file + ": cannot be read"};
    int line = 0;
    // Runs only when every line was accepted, so it sees the complete config.
    const std::string problem = crossCheck(config, &line);
    if (!problem.empty()) return {std::nullopt, file + ":" + std::to_string(line) + ": " + problem};
    return {std::move(config), {}};
}

}  // namespace sectorama
