// SPDX-License-Identifier: GPL-3.0-or-later
// A device in memory that reads like a disk: one transfer may span many blocks (a seek only sets
// the position), a read that reaches an unreadable sector comes back short just before it, and a
// read that reaches the stuck sector waits until the test releases it (or the gate's deadline
// passes), as a read of a failing sector hangs in the kernel. The medium outlives the handle and
// may be watched from the test's thread while the engine's reader uses it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/device_handle.h"
#include "support/gate.h"

namespace sectorama::test {

struct SectorMedium {
    std::vector<uint8_t> bytes;
    std::set<uint64_t> unreadableSectors;
    std::optional<uint64_t> stuckSector;
    // Reads past the first sector that cannot be read do not happen; the furthest end asked for.
    std::atomic<uint64_t> furthestReadEnd{0};
    // A read that meets an unreadable sector takes this long, as a failing drive's does, and is
    // counted.
    std::chrono::milliseconds failDelay{0};
    std::atomic<int> failedReads{0};
    // Called before each read with its position and size (on the reader's thread): may throw.
    std::function<void(uint64_t position, uint64_t bytes)> onRead;

    // True while a read has reached the stuck sector and waits.
    bool stuck() { return gate.waiting(); }
    void release() { gate.release(); }

    Gate gate;
};

class SectorDevice final : public DeviceHandle {
  public:
    explicit SectorDevice(std::shared_ptr<SectorMedium> medium) : medium_(std::move(medium)) {}

    std::size_t read(std::span<uint8_t> buf) override {
        SectorMedium& m = *medium_;
        if (m.onRead) m.onRead(position_, buf.size());
        const uint64_t end = std::min<uint64_t>(position_ + buf.size(), m.bytes.size());
        uint64_t furthest = m.furthestReadEnd.load();
        while (furthest < end && !m.furthestReadEnd.compare_exchange_weak(furthest, end)) {
        }
        uint64_t stop = end;
        for (uint64_t sector = position_ / 512; sector * 512 < end; ++sector) {
            if (m.stuckSector == sector) m.gate.wait();
            if (m.unreadableSectors.count(sector) != 0) {
                stop = std::max(position_, sector * 512);
                ++m.failedReads;
                std::this_thread::sleep_for(m.failDelay);
                break;
            }
        }
        const auto count = static_cast<std::size_t>(stop - std::min(stop, position_));
        if (count > 0) std::memcpy(buf.data(), m.bytes.data() + position_, count);
        position_ += count;
        return count;
    }
    std::size_t write(std::span<const uint8_t> buf) override {
        auto& bytes = medium_->bytes;
        if (bytes.size() < position_ + buf.size()) bytes.resize(position_ + buf.size());
        std::memcpy(bytes.data() + position_, buf.data(), buf.size());
        position_ += buf.size();
        return buf.size();
    }
    bool seek(uint64_t byteOffset) override {
        position_ = byteOffset;
        return true;
    }
    bool seekOnlySetsPosition() const override { return true; }
    bool flush() override { return true; }
    std::optional<uint64_t> size() override { return medium_->bytes.size(); }
    bool lock() override { return true; }
    std::optional<DiskGeometry> geometry() override { return std::nullopt; }
    std::optional<VolumeBitmap> volumeBitmap() override { return std::nullopt; }
    bool truncate(uint64_t byteLength) override {
        medium_->bytes.resize(static_cast<std::size_t>(byteLength));
        return true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    HandleKind kind() const override { return HandleKind::BlockDevice; }

  private:
    std::shared_ptr<SectorMedium> medium_;
    uint64_t position_ = 0;
    bool open_ = true;
};

}  // namespace sectorama::test
