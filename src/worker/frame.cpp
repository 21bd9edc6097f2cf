// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/frame.h"

namespace sectorama::worker {

// Example: a 300-byte Log payload gives the header 2C 01 00 00 64 00, followed by the payload. The
// length is written first, then the type, both least significant byte first.
std::vector<uint8_t> encodeFrame(MessageType type, std::span<const uint8_t> payload) {
    if (payload.size() > kMaxPayloadBytes) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(kFrameHeaderBytes + payload.size());
    const auto length = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    const auto code = static_cast<uint16_t>(type);
    bytes.push_back(static_cast<uint8_t>(code));
    bytes.push_back(static_cast<uint8_t>(code >> 8));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Taken frames are dropped only here, not in next, so a burst of next calls never moves the
// buffer.
void FrameDecoder::feed(std::span<const uint8_t> bytes) {
    // What was taken goes before the buffer grows, so it never holds more than a frame and a read.
    if (start_ != 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// The header is read without being consumed. A frame is taken only when all of its payload has
// arrived, and the type is copied raw, so unknown types still come through.
FrameDecoder::State FrameDecoder::next(Frame& frame) {
    if (pending() < kFrameHeaderBytes) return State::Incomplete;
    const uint8_t* head = buffer_.data() + start_;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(head[i]) << (8 * i);
    // The length is checked before the payload arrives. A broken stream stays broken, because
    // start_ does not move past the bad header.
    if (length > kMaxPayloadBytes) return State::Broken;
    if (pending() < kFrameHeaderBytes + length) return State::Incomplete;
    frame.type = static_cast<uint16_t>(head[4] | (head[5] << 8));
    frame.payload.assign(head + kFrameHeaderBytes, head + kFrameHeaderBytes + length);
    start_ += kFrameHeaderBytes + length;
    return State::Frame;
}

}  // namespace sectorama::worker
