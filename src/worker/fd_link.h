// SPDX-License-Identifier: GPL-3.0-or-later
// A Link over file descriptors of a stream socket: the worker's stdin and stdout, or the window's
// end of the socketpair.
#pragma once

#include "worker/link.h"

namespace sectorama::worker {

class FdLink final : public Link {
  public:
    // Takes both descriptors (they may be one) and closes them when destroyed.
    FdLink(int readFd, int writeFd);
    ~FdLink() override;
    FdLink(const FdLink&) = delete;
    FdLink& operator=(const FdLink&) = delete;

    bool send(MessageType type, std::span<const uint8_t> payload) override;
    Received receive(std::chrono::milliseconds wait) override;
    // Stops both directions at once, so that the other end sees EOF.
    void shutdown();

  private:
    bool readSome(std::chrono::milliseconds wait, Received& out);
    int readFd_;
    int writeFd_;
    bool closed_ = false;
    FrameDecoder decoder_;
};

}  // namespace sectorama::worker
