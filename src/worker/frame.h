// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's framing on its socket: a little-endian u32 payload length, a u16 message type, the
// payload. A length beyond kMaxPayloadBytes cannot be followed: the stream is given up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sectorama::worker {

inline constexpr uint32_t kMaxPayloadBytes = 1024 * 1024;
inline constexpr size_t kFrameHeaderBytes = 6;

enum class MessageType : uint16_t {
    // window -> worker
    Hello = 1,
    Run = 2,
    Answer = 3,
    Abort = 4,
    Bye = 5,
    DeviceCall = 6,
    // worker -> window: the operation view's calls
    Log = 100,
    Status = 101,
    ProgressMax = 102,
    Progress = 103,
    Running = 104,
    RescueProgress = 105,
    Warning = 106,
    Waiting = 107,
    ClearAbort = 108,
    // worker -> window: the rest
    Question = 110,
    Result = 111,
    Error = 112,
    Welcome = 113,
    DeviceReply = 114,
};

struct Frame {
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

// The frame's bytes; empty when the payload is too long to send.
std::vector<uint8_t> encodeFrame(MessageType type, std::span<const uint8_t> payload);

// Collects bytes as they arrive and cuts them into frames.
class FrameDecoder {
  public:
    void feed(std::span<const uint8_t> bytes);
    enum class State { Frame, Incomplete, Broken };
    // Frame: `frame` holds the next one. Incomplete: more bytes are needed. Broken: the stream
    // announced a frame too long to take; nothing after it can be trusted.
    State next(Frame& frame);
    // Bytes received and not yet taken as a frame.
    size_t pending() const { return buffer_.size() - start_; }

  private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
};

}  // namespace sectorama::worker
