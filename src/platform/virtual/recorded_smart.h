// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded S.M.A.R.T. replies in the tagged layout `skdump --save` writes: records of a 4-byte
// ASCII tag, a 4-byte big-endian length and the payload: IDFY (512 bytes of IDENTIFY DEVICE),
// SMST (4 bytes, the S.M.A.R.T. status, optional), SMDT (512 bytes of READ DATA) and SMTH (512
// bytes of READ THRESHOLDS). A reply missing from a recording is a command the drive refuses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/smart_transport.h"

namespace sectorama {

using SmartSector = std::array<uint8_t, kSmartDataBytes>;

struct RecordedReplies {
    std::optional<SmartSector> identify;
    std::optional<SmartSector> data;
    std::optional<SmartSector> thresholds;
    std::optional<uint32_t> status;
};

struct RecordedRepliesResult {
    std::optional<RecordedReplies> replies;
    std::string error;  // why the bytes are not a recording
};

// Every record must lie inside the bytes, carry a known tag once, and have its tag's length.
RecordedRepliesResult parseRecordedReplies(std::span<const uint8_t> bytes);

// The recordings of every disk and how many queries each has served: the k-th query of a disk
// gets its k-th recording, and the last one repeats, so that values can move between queries.
class SmartRecordings {
  public:
    explicit SmartRecordings(std::map<int, std::vector<RecordedReplies>> byDisk)
        : byDisk_(std::move(byDisk)) {}
    bool empty() const { return byDisk_.empty(); }
    // The recording for the next query of the disk; nullopt for a disk without recordings.
    std::optional<RecordedReplies> next(int diskNumber);

  private:
    std::map<int, std::vector<RecordedReplies>> byDisk_;
    std::map<int, std::size_t> served_;
};

// A channel that answers from the replies given (nullopt: a disk without S.M.A.R.T., which does
// not take S.M.A.R.T. commands: version fails, as a disk without ATA behind it).
std::unique_ptr<SmartTransport> openRepliesDisk(std::optional<RecordedReplies> replies);

// A disk's replies to one query; nullopt for a disk without S.M.A.R.T.
using RepliesOfDisk = std::function<std::optional<RecordedReplies>(int diskNumber)>;

// The older systems' driver: one channel for every disk, each command going to the disk its
// drive number names, whose replies are asked for at the first command to it. `answers`: whether
// any disk has S.M.A.R.T., without which the driver takes no commands at all.
std::unique_ptr<SmartTransport> openRecordedLegacyDriver(RepliesOfDisk repliesOf, bool answers);

}  // namespace sectorama
