// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/remap_state.h"

#include <fstream>
#include <mutex>

#include "platform/common/atomic_file.h"
#include "platform/virtual/ini_lines.h"

namespace sectorama {

namespace {

// More than a hand-edited range could sensibly mean; refused rather than held in memory.
constexpr uint64_t kMostSectors = uint64_t{1} << 20;

// "5-6, 9, 20"
std::string listText(const std::set<uint64_t>& sectors) {
    // Walks the sorted set and folds each run of consecutive sectors into "first-last", so {5, 6,
    // 9, 20} becomes "5-6, 9, 20". An empty set gives empty text.
    std::string text;
    for (auto it = sectors.begin(); it != sectors.end();) {
        const uint64_t first = *it;
        uint64_t last = first;
        while (++it != sectors.end() && *it == last + 1) last = *it;
        if (!text.empty()) text += ", ";
        text += std::to_string(first);
        if (last != first) text += "-" + std::to_string(last);
    }
    return text;
}

// Adds the sectors of `text` to `into`; a problem text, empty when taken.
std::string addList(const std::string& text, std::set<uint64_t>& into) {
    std::string problem;
    // parse fills `problem` only when it refuses the text, and that text is handed back unchanged.
    const std::optional<SectorRanges> ranges = SectorRanges::parse(text, &problem);
    if (!ranges) return problem;
    for (const SectorRanges::Range& range : ranges->ranges()) {
        // Each range counts as new sectors even when some are already held, so the set can never
        // grow past kMostSectors (1048576). The sum is tested as a subtraction so it cannot
        // overflow. For example, with an empty set, 0-1048575 is taken and 0-1048576 is refused.
        if (range.last - range.first >= kMostSectors - into.size())
            return "more sectors than a disk could have remapped";
        for (uint64_t sector = range.first; sector <= range.last; ++sector) into.insert(sector);
    }
    return {};
}

// Receives the file one line at a time from readRemapState and remembers the last [disk.N]
// section, so that later keys fill that disk's sectors. It returns a problem text, which is empty
// when the line is accepted.
class StateReader {
  public:
    std::string line(const std::string& raw) {
        const IniLine split = splitIniLine(raw);
        switch (split.kind) {
            case IniLine::Kind::Blank:
                return {};
            case IniLine::Kind::Malformed:
                return split.name;
            case IniLine::Kind::Section: {
                const std::optional<int64_t> n = split.name.starts_with("disk.")
                                                     ? iniInteger(split.name.substr(5))
                                                     : std::nullopt;
                // Only disk numbers 0 to 999 are accepted. A section name that is not "disk."
                // followed by an integer reaches this refusal through the nullopt above.
                if (!n || *n < 0 || *n > 999) return "expected [disk.N], not [" + split.name + "]";
                // operator[] creates the entry if needed, and a repeated section reopens it, so
                // its keys add to what was read before. The pointer stays valid because later map
                // inserts never move existing nodes.
                current_ = &disks[static_cast<int>(*n)];
                return {};
            }
            case IniLine::Kind::Value:
                break;
        }
        // Keys that come before any section are refused, because no disk exists yet to hold them.
        if (current_ == nullptr) return "key '" + split.name + "' outside a section";
        // Each key adds its sectors into a set, so a repeated key accumulates rather than
        // replacing.
        if (split.name == "reallocated") return addList(split.value, current_->reallocated);
        if (split.name == "pending") return addList(split.value, current_->pending);
        return "unknown key '" + split.name + "'";
    }

    std::map<int, RemappedSectors> disks;

  private:
    // Null until the first valid section has been read.
    RemappedSectors* current_ = nullptr;
};

// Writes the state of every remapping disk after a change. Holds the disks weakly: each disk's
// change callback holds the writer.
class StateWriter {
  public:
    StateWriter(std::filesystem::path file, std::map<int, std::weak_ptr<LiveRemap>> remaps)
        : file_(std::move(file)), remaps_(std::move(remaps)) {}

    // Takes a snapshot of every disk whose LiveRemap is still alive and leaves out disks with
    // nothing to keep. It then replaces the whole file. Disks that have been destroyed, and disks
    // that are now empty, lose their sections.
    void write() {
        // The lock covers both the snapshot and the file replacement. Without it, two disks
        // changing at once could let an older snapshot land after a newer one.
        const std::lock_guard lock(mutex_);
        std::map<int, RemappedSectors> disks;
        for (const auto& [number, weak] : remaps_) {
            if (const std::shared_ptr<LiveRemap> remap = weak.lock()) {
                RemappedSectors sectors = remap->sectors();
                if (!sectors.empty()) disks[number] = std::move(sectors);
            }
        }
        // A write that fails is made good by the next change; a read has nobody to tell.
        writeFileAtomically(file_, remapStateText(disks));
    }

  private:
    std::mutex mutex_;
    std::filesystem::path file_;
    std::map<int, std::weak_ptr<LiveRemap>> remaps_;
};

}  // namespace

// A missing file reads as an empty map with no error. A file that exists but cannot be opened is
// refused. Otherwise the first line with a problem stops the read, and the error names the file
// and that line.
RemapStateRead readRemapState(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link is not mistaken for a
        // missing file; it is refused as unreadable.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
            return {std::map<int, RemappedSectors>{}, {}};
        return {std::nullopt, file.string() + ": cannot be read"};
    }
    StateReader reader;
    std::string raw;
    // Lines are counted from 1, matching how editors number them in the messages.
    for (int number = 1; std::getline(in, raw); ++number) {
        if (const std::string problem = reader.line(raw); !problem.empty())
            return {std::nullopt, file.string() + ":" + std::to_string(number) + ": " + problem};
    }
    // Reaching the end of the file sets only eof and fail. bad() marks a real read error, which is
    // refused even if the lines before it parsed.
    if (in.bad()) return {std::nullopt, file.string() + ": cannot be read"};
    return {std::move(reader.disks), {}};
}

// Writes sections in ascending disk number, separated by blank lines, and always writes both keys.
// For example, disk 0 with reallocated {5, 6} and nothing pending becomes "[disk.0]\nreallocated =
// 5-6\npending = \n".
std::string remapStateText(const std::map<int, RemappedSectors>& disks) {
    std::string text;
    for (const auto& [number, sectors] : disks) {
        if (!text.empty()) text += "\n";
        text += "[disk." + std::to_string(number) +
                "]\nreallocated = " + listText(sectors.reallocated) +
                "\npending = " + listText(sectors.pending) + "\n";
    }
    return text;
}

// A refused file returns before anything is restored or any callback is installed, so the disks
// stay untouched. The writer holds the disks only weakly, while each disk's callback holds the
// writer, so they never keep each other alive.
bool keepRemapState(const std::filesystem::path& file,
                    const std::map<int, std::shared_ptr<LiveRemap>>& remaps, std::string& error) {
    RemapStateRead kept = readRemapState(file);
    if (!kept.disks) {
        error = kept.error;
        return false;
    }
    std::map<int, std::weak_ptr<LiveRemap>> weak;
    for (const auto& [number, remap] : remaps) {
        // Sections for disk numbers that are not in `remaps` are skipped here. They disappear at
        // the first write.
        if (const auto it = kept.disks->find(number); it != kept.disks->end())
            remap->restore(std::move(it->second));
        weak[number] = remap;
    }
    // The writer and its callbacks are created only after every restore, so none of them exists
    // yet while the restores run.
    const auto writer = std::make_shared<StateWriter>(file, std::move(weak));
    for (const auto& [number, remap] : remaps) remap->onChange([writer] { writer->write(); });
    return true;
}

}  // namespace sectorama
