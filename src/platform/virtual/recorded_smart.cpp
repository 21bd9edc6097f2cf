// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/recorded_smart.h"

#include <algorithm>
#include <string_view>

namespace sectorama {

namespace {

// A 4-byte tag followed by a 4-byte big-endian length.
constexpr std::size_t kRecordHeaderBytes = 8;

// Reads the first four bytes only; callers pass at least four.
uint32_t be32(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Bytes outside printable ASCII show as '?', so a tag with such bytes never matches a known one
// and still prints readably in the message.
std::string tagText(std::span<const uint8_t> tag) {
    std::string out;
    for (uint8_t b : tag) out += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
    return out;
}

// Stores one record's payload; an error text when the tag or its length is wrong.
std::string takeRecord(std::string_view tag, std::span<const uint8_t> payload,
                       RecordedReplies& replies) {
    // Each 512-byte record may appear once, and only at exactly kSmartDataBytes long.
    const auto sector = [&](std::optional<SmartSector>& slot) -> std::string {
        if (slot) return "record " + std::string(tag) + " twice";
        if (payload.size() != kSmartDataBytes)
            return "record " + std::string(tag) + " is not 512 bytes long";
        slot.emplace();
        std::copy(payload.begin(), payload.end(), slot->begin());
        return {};
    };
    if (tag == "IDFY") return sector(replies.identify);
    if (tag == "SMDT") return sector(replies.data);
    if (tag == "SMTH") return sector(replies.thresholds);
    if (tag == "SMST") {
        if (replies.status) return "record SMST twice";
        if (payload.size() != 4) return "record SMST is not 4 bytes long";
        // Stored as the big-endian number the 4 bytes hold.
        replies.status = be32(payload);
        return {};
    }
    return "unknown record '" + std::string(tag) + "'";
}

// Answers the commands from one disk's recording.
bool answer(const RecordedReplies& replies, std::span<const uint8_t> block,
            std::span<uint8_t> reply) {
    // Cleared first, so every refusal leaves an all-zero reply.
    std::fill(reply.begin(), reply.end(), uint8_t{0});
    if (block.size() < kSmartCommandBlockBytes || reply.size() < kSmartDataReplyBytes) return false;
    const uint8_t command = block[kBlockCommand];
    const uint8_t features = block[kBlockFeatures];
    // IDENTIFY DEVICE is chosen whatever the features byte; the S.M.A.R.T. reads need their own
    // features value. Any other command, or a reply not in the recording, is refused.
    const std::optional<SmartSector>* source = nullptr;
    if (command == kAtaIdentifyDevice) source = &replies.identify;
    if (command == kAtaSmart && features == kSmartReadData) source = &replies.data;
    if (command == kAtaSmart && features == kSmartReadThresholds) source = &replies.thresholds;
    if (source == nullptr || !source->has_value()) return false;
    // The 512 recorded bytes follow the reply header, and the first two bytes hold their length in
    // little-endian order: 0x00 then 0x02.
    std::copy((*source)->begin(), (*source)->end(), reply.begin() + kSmartReplyHeaderBytes);
    reply[0] = static_cast<uint8_t>(kSmartDataBytes & 0xFF);
    reply[1] = static_cast<uint8_t>(kSmartDataBytes >> 8);
    return true;
}

bool isEnable(std::span<const uint8_t> block) {
    return block.size() >= kSmartCommandBlockBytes && block[kBlockCommand] == kAtaSmart &&
           block[kBlockFeatures] == kSmartEnableOperations;
}

// One disk's channel. Apart from the data reads, only S.M.A.R.T. ENABLE OPERATIONS succeeds, and
// only when the disk has replies.
class RecordedDisk final : public SmartTransport {
  public:
    explicit RecordedDisk(std::optional<RecordedReplies> replies) : replies_(std::move(replies)) {}
    bool version() override { return replies_.has_value(); }
    bool sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) override {
        std::fill(reply.begin(), reply.end(), uint8_t{0});
        return replies_ && isEnable(block);
    }
    bool receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) override {
        if (!replies_) {
            std::fill(reply.begin(), reply.end(), uint8_t{0});
            return false;
        }
        return answer(*replies_, block, reply);
    }

  private:
    std::optional<RecordedReplies> replies_;
};

// One channel for all disks. Each command block's drive number picks the replies, which are
// fetched and kept at the first command that drive receives.
class RecordedLegacyDriver final : public SmartTransport {
  public:
    RecordedLegacyDriver(RepliesOfDisk repliesOf, bool answers)
        : repliesOf_(std::move(repliesOf)), answers_(answers) {}
    bool version() override { return answers_; }
    bool sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) override {
        std::fill(reply.begin(), reply.end(), uint8_t{0});
        // An ENABLE can be a drive's first command, so it alone can fetch that drive's replies.
        return isEnable(block) && repliesFor(block) != nullptr;
    }
    bool receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) override {
        const RecordedReplies* replies = repliesFor(block);
        if (replies == nullptr) {
            std::fill(reply.begin(), reply.end(), uint8_t{0});
            return false;
        }
        return answer(*replies, block, reply);
    }

  private:
    // A drive's replies are asked for until they are found and are kept from then on. A drive
    // given nullopt is not remembered, so `repliesOf_` is asked again at its next command.
    const RecordedReplies* repliesFor(std::span<const uint8_t> block) {
        if (block.size() < kSmartCommandBlockBytes) return nullptr;
        const int drive = block[kBlockDriveNumber];
        auto it = taken_.find(drive);
        if (it == taken_.end()) {
            std::optional<RecordedReplies> next = repliesOf_(drive);
            if (!next) return nullptr;
            it = taken_.emplace(drive, std::move(*next)).first;
        }
        return &it->second;
    }

    RepliesOfDisk repliesOf_;
    bool answers_;
    // The replies each drive has been given, by drive number.
    std::map<int, RecordedReplies> taken_;
};

}  // namespace

// Reads records back to back until the bytes run out; the first bad record ends the parse with its
// error text. An empty input is a recording with no replies.
RecordedRepliesResult parseRecordedReplies(std::span<const uint8_t> bytes) {
    RecordedReplies replies;
    while (!bytes.empty()) {
        if (bytes.size() < kRecordHeaderBytes)
            return {std::nullopt, "a record header is cut short"};
        const std::string tag = tagText(bytes.first(4));
        const uint32_t length = be32(bytes.subspan(4, 4));
        bytes = bytes.subspan(kRecordHeaderBytes);
        // Checked after the header is consumed, so the length is compared against the bytes that
        // follow it.
        if (length > bytes.size()) return {std::nullopt, "record " + tag + " runs past the end"};
        std::string error = takeRecord(tag, bytes.first(length), replies);
        if (!error.empty()) return {std::nullopt, std::move(error)};
        bytes = bytes.subspan(length);
    }
    return {std::move(replies), {}};
}

// The first call for a disk starts its count at 0.
std::optional<RecordedReplies> SmartRecordings::next(int diskNumber) {
    const auto it = byDisk_.find(diskNumber);
    if (it == byDisk_.end() || it->second.empty()) return std::nullopt;
    std::size_t& served = served_[diskNumber];
    // The index is clamped to the last recording. For example, with two recordings the queries get
    // recordings 0, 1, 1, 1 and so on.
    const std::size_t index = std::min(served, it->second.size() - 1);
    // The count keeps growing past the last index; the clamp above keeps it in range.
    ++served;
    return it->second[index];
}

std::unique_ptr<SmartTransport> openRepliesDisk(std::optional<RecordedReplies> replies) {
    return std::make_unique<RecordedDisk>(std::move(replies));
}

std::unique_ptr<SmartTransport> openRecordedLegacyDriver(RepliesOfDisk repliesOf, bool answers) {
    return std::make_unique<RecordedLegacyDriver>(std::move(repliesOf), answers);
}

}  // namespace sectorama
