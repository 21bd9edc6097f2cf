// SPDX-License-Identifier: GPL-3.0-or-later
// One end of the window-worker connection, as the session and the client use it: whole frames
// out, whole frames in, and how long to wait for one.
#pragma once

#include <chrono>
#include <span>
#include <string>

#include "worker/frame.h"

namespace sectorama::worker {

struct Received {
    enum class Kind {
        Frame,    // `frame` holds the next message
        Nothing,  // none arrived in the time given
        Closed,   // the other end went away (EOF, a broken connection)
        Broken,   // the stream cannot be followed (a frame too long); the link is closed
    };
    Kind kind = Kind::Nothing;
    Frame frame;
};

class Link {
  public:
    virtual ~Link() = default;
    // False when the other end is gone (or the payload too long to frame); the message is lost.
    virtual bool send(MessageType type, std::span<const uint8_t> payload) = 0;
    // Waits up to `wait` for a whole frame (zero: only what has arrived).
    virtual Received receive(std::chrono::milliseconds wait) = 0;
};

}  // namespace sectorama::worker
