// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/fat_directory.h"

#include <algorithm>

#include "fsanalysis/value_formats.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr int64_t kSlot = 32;
constexpr uint8_t kLongName = 0x0F;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kFolder = 0x10;
// Where the 13 UTF-16 units of a long-name entry lie.
constexpr int kUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// A character that would break a path or a line is shown as '_'.
char32_t shown(char32_t c) {
    return (c < 0x20 || c == '/' || c == 0x7F) ? char32_t{'_'} : c;
}

// "README.TXT", or "readme.txt" with the case bits some systems set for an all-lower-case name.
// Bytes past ASCII are in an unknown code page: U+FFFD.
std::string shortName(std::span<const uint8_t> e) {
    auto part = [&](std::size_t from, std::size_t count, bool lower) {
        std::string s;
        std::size_t n = count;
        while (n > 0 && e[from + n - 1] == ' ') --n;
        for (std::size_t i = 0; i < n; ++i) {
            char32_t c = e[from + i];
            if (i == 0 && from == 0 && c == 0x05) c = 0xE5;
            if (c >= 0x80) {
                appendUtf8(s, 0xFFFD);
                continue;
            }
            if (lower && c >= 'A' && c <= 'Z') c += 'a' - 'A';
            appendUtf8(s, shown(c));
        }
        return s;
    };
    const uint8_t caseBits = e[12];
    std::string name = part(0, 8, (caseBits & 0x08) != 0);
    const std::string ext = part(8, 3, (caseBits & 0x10) != 0);
    if (!ext.empty()) name += "." + ext;
    return name.empty() ? "_" : name;
}

}  // namespace

uint8_t shortNameChecksum(std::span<const uint8_t, 11> name) {
    uint8_t sum = 0;
    for (const uint8_t b : name) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + b);
    return sum;
}

std::string utf8Of(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, shown(c));
    }
    return out;
}

void FatDirectoryParser::resetLongName() {
    gathering_ = false;
    brokenLongName_ = false;
    longName_.clear();
    expected_ = 0;
}

void FatDirectoryParser::feed(int64_t offset, std::span<const uint8_t> bytes,
                              const std::vector<ByteRange>& bad) {
    auto nextBad = std::upper_bound(bad.begin(), bad.end(), offset,
                                    [](int64_t v, const ByteRange& r) { return v < r.end; });
    const auto size = static_cast<int64_t>(bytes.size());
    for (int64_t at = 0; at + kSlot <= size; at += kSlot, position_ += kSlot) {
        const int64_t volumeAt = offset + at;
        while (nextBad != bad.end() && nextBad->end <= volumeAt) ++nextBad;
        if (nextBad != bad.end() && nextBad->begin < volumeAt + kSlot) {
            const ByteRange inFolder{position_, position_ + kSlot};
            if (!unreadable_.empty() && unreadable_.back().end == inFolder.begin) {
                unreadable_.back().end = inFolder.end;
            } else {
                unreadable_.push_back(inFolder);
            }
            if (!ended_) {
                if (lastLoss_.end == volumeAt && lossJustBefore_) {
                    lastLoss_.end += kSlot;
                } else {
                    lastLoss_ = {volumeAt, volumeAt + kSlot};
                }
                lost_ += kSlot;
                resetLongName();
                lossSinceEntry_ = true;
                lossJustBefore_ = true;
            }
            continue;
        }
        if (!ended_) slot(volumeAt, bytes.subspan(static_cast<std::size_t>(at), kSlot));
    }
    position_ += size % kSlot;
}

void FatDirectoryParser::slot(int64_t offset, std::span<const uint8_t> e) {
    const bool lossBefore = lossJustBefore_;
    lossJustBefore_ = false;
    if (e[0] == 0x00) {
        ended_ = true;
        return;
    }
    if (e[0] == 0xE5) {
        resetLongName();
        lossSinceEntry_ = false;
        return;
    }
    const uint8_t attributes = e[11];
    if ((attributes & 0x3F) == kLongName) {
        const int order = e[0] & 0x1F;
        if ((e[0] & 0x40) != 0) {
            resetLongName();
            gathering_ = order > 0;
            expected_ = order;
            checksum_ = e[13];
            longName_.assign(static_cast<std::size_t>(order) * 13, u'\0');
        }
        if (!gathering_ || order != expected_ || order == 0 || e[13] != checksum_) {
            gathering_ = false;
            brokenLongName_ = true;
            return;
        }
        for (int i = 0; i < 13; ++i)
            longName_[static_cast<std::size_t>((order - 1) * 13 + i)] =
                static_cast<char16_t>(le16(e, static_cast<std::size_t>(kUnitOffsets[i])));
        --expected_;
        return;
    }
    if ((attributes & kVolumeLabel) != 0) {
        resetLongName();
        lossSinceEntry_ = false;
        return;
    }
    const bool dot = e[0] == '.' && (e[1] == ' ' || (e[1] == '.' && e[2] == ' '));
    if (!dot) {
        const bool haveLong =
            gathering_ && expected_ == 0 && shortNameChecksum(e.subspan<0, 11>()) == checksum_;
        FatDirEntry entry;
        if (haveLong) {
            const std::size_t end = longName_.find(u'\0');
            entry.name = utf8Of(std::u16string_view(longName_).substr(0, end));
        }
        if (entry.name.empty()) {
            entry.name = shortName(e);
            entry.longNameLost = brokenLongName_ && lossSinceEntry_;
            entry.longNameMaybeLost = !entry.longNameLost && !brokenLongName_ && lossBefore &&
                                      entry.name.find('~') != std::string::npos;
            if (entry.longNameLost || entry.longNameMaybeLost) entry.lostBefore = lastLoss_;
        }
        entry.folder = (attributes & kFolder) != 0;
        const uint64_t high = fat32_ ? le16(e, 20) : 0;
        entry.firstCluster = (high << 16) | le16(e, 26);
        entry.size = entry.folder ? 0 : le32(e, 28);
        entry.entryOffset = offset;
        entries_.push_back(std::move(entry));
    }
    resetLongName();
    lossSinceEntry_ = false;
}

}  // namespace sectorama
