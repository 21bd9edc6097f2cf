// SPDX-License-Identifier: GPL-3.0-or-later
// A handle over one descriptor with its own position, the part that host files and virtual
// devices share: where a transfer lands is the subclass's (readAt, writeAt), the rest is here.
#pragma once

#include "platform/common/unique_fd.h"
#include "platform/device_handle.h"

namespace sectorama {

class FdHandle : public DeviceHandle {
  public:
    // readable / writable: what the open asked for; a transfer the open did not ask for moves
    // nothing.
    FdHandle(UniqueFd fd, bool readable, bool writable)
        : fd_(std::move(fd)), readable_(readable), writable_(writable) {}

    std::size_t read(std::span<uint8_t> buf) final;
    std::size_t write(std::span<const uint8_t> buf) final;
    bool seek(uint64_t byteOffset) final;
    bool seekOnlySetsPosition() const final { return true; }
    bool flush() final;
    void close() final { fd_.reset(); }
    bool isOpen() const final { return fd_.valid(); }

  protected:
    // Whole transfers at a byte offset; a short count at an unreadable or unwritable place.
    virtual std::size_t readAt(uint64_t offset, std::span<uint8_t> buf);
    virtual std::size_t writeAt(uint64_t offset, std::span<const uint8_t> buf);

    int fd() const { return fd_.get(); }
    bool readable() const { return readable_; }
    bool writable() const { return writable_; }

  private:
    UniqueFd fd_;
    bool readable_;
    bool writable_;
    uint64_t position_ = 0;
    bool wroteSinceFlush_ = false;
};

}  // namespace sectorama
