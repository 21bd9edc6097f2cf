// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/fd_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sectorama::worker {

// The link takes ownership of both descriptors, which may be one and the same.
FdLink::FdLink(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}

FdLink::~FdLink() {
    ::close(readFd_);
    // When one socket serves both directions, it is closed only once.
    if (writeFd_ != readFd_) ::close(writeFd_);
}

// Setting closed_ makes later sends fail at once. receive reports Closed as soon as no whole frame
// is left in the decoder.
void FdLink::shutdown() {
    ::shutdown(readFd_, SHUT_RDWR);
    if (writeFd_ != readFd_) ::shutdown(writeFd_, SHUT_RDWR);
    closed_ = true;
}

bool FdLink::send(MessageType type, std::span<const uint8_t> payload) {
    if (closed_) return false;
    // encodeFrame returns nothing for a payload over kMaxPayloadBytes. Such a message is not sent,
    // but the link stays open.
    const std::vector<uint8_t> bytes = encodeFrame(type, payload);
    if (bytes.empty()) return false;
    size_t sent = 0;
    // send may take only part of the buffer, so this loops until every byte is out. An
    // interruption is retried; any other error, or a zero return, marks the link closed.
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a window that went away is an error value here, never a SIGPIPE.
        const ssize_t n = ::send(writeFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// This returns true only when the peer's end was seen and `out` was set to Closed. A timeout, an
// interruption, a poll error or bytes fed to the decoder all return false, and receive then
// decodes or waits again.
bool FdLink::readSome(std::chrono::milliseconds wait, Received& out) {
    pollfd pfd{readFd_, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) return false;
    if (ready <= 0) return false;
    uint8_t chunk[65536];
    const ssize_t n = ::recv(readFd_, chunk, sizeof chunk, MSG_DONTWAIT);
    // The descriptor may have nothing to read despite poll, so a would-block or an interruption is
    // not taken as the end.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) {
        closed_ = true;
        out.kind = Received::Kind::Closed;
        return true;
    }
    decoder_.feed(std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
    return false;
}

// Frames already buffered are handed out before any new read, even once the link is closed. With a
// wait of zero, one read is still tried. When time runs out, `out` comes back without its kind
// set.
Received FdLink::receive(std::chrono::milliseconds wait) {
    Received out;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool looked = false;
    for (;;) {
        switch (decoder_.next(out.frame)) {
            case FrameDecoder::State::Frame:
                out.kind = Received::Kind::Frame;
                return out;
            // A too-long frame cannot be skipped, so the whole connection is shut down.
            case FrameDecoder::State::Broken:
                shutdown();
                out.kind = Received::Kind::Broken;
                return out;
            case FrameDecoder::State::Incomplete:
                break;
        }
        if (closed_) {
            out.kind = Received::Kind::Closed;
            return out;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // `looked` makes sure at least one read happens, so a wait that has already run out still
        // gives the socket one look.
        if (looked && left.count() <= 0) return out;
        looked = true;
        if (readSome(std::max(left, std::chrono::milliseconds(0)), out)) return out;
    }
}

}  // namespace sectorama::worker
