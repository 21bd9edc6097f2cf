// SPDX-License-Identifier: GPL-3.0-or-later
// A FAT folder's entries, fed piece by piece in the order of its clusters: long names (checked
// against their short entry's checksum, else the short name), deleted entries, volume labels and
// the dot entries left out. Slots on unreadable bytes are never decoded: they are counted lost.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "damage/damage_report.h"

namespace sectorama {

struct FatDirEntry {
    std::string name;
    bool folder = false;
    uint64_t firstCluster = 0;
    uint32_t size = 0;
    int64_t entryOffset = 0;  // the short entry's volume byte
    // Its long name's entries lie (or may lie) on unreadable bytes: named by its short name.
    bool longNameLost = false;
    bool longNameMaybeLost = false;
    ByteRange lostBefore;  // the unreadable bytes just before it (volume offsets), when either
};

class FatDirectoryParser {
  public:
    explicit FatDirectoryParser(bool fat32) : fat32_(fat32) {}
    // Feeds the folder's next bytes, at volume byte `offset`; `bad` (volume offsets, sorted):
    // the bytes not to be trusted. Entries found are added to entries().
    void feed(int64_t offset, std::span<const uint8_t> bytes, const std::vector<ByteRange>& bad);
    bool ended() const { return ended_; }
    std::vector<FatDirEntry>& entries() { return entries_; }
    // The folder's unreadable bytes, as offsets in its data, and those of them before its end
    // mark (or all, when no readable end mark was met): where listed entries are lost.
    const std::vector<ByteRange>& unreadable() const { return unreadable_; }
    int64_t lostBytes() const { return lost_; }

  private:
    void slot(int64_t offset, std::span<const uint8_t> entry);
    void resetLongName();

    bool fat32_;
    bool ended_ = false;
    int64_t position_ = 0;  // bytes fed so far
    std::vector<FatDirEntry> entries_;
    std::vector<ByteRange> unreadable_;
    int64_t lost_ = 0;
    // The long name being gathered.
    std::u16string longName_;
    int expected_ = 0;  // the sequence number the next long-name entry must carry
    uint8_t checksum_ = 0;
    bool gathering_ = false;
    bool brokenLongName_ = false;  // a long-name entry that fits no sequence since the last entry
    bool lossSinceEntry_ = false;  // an unreadable slot since the last short entry
    bool lossJustBefore_ = false;  // the slot just before was unreadable
    ByteRange lastLoss_;           // the last run of unreadable slots, as volume offsets
};

// The checksum of an 11-byte short name, as long-name entries carry it.
uint8_t shortNameChecksum(std::span<const uint8_t, 11> name);
// UTF-16 (unpaired surrogates as U+FFFD) as UTF-8.
std::string utf8Of(std::u16string_view text);

}  // namespace sectorama
