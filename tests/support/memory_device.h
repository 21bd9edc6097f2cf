// SPDX-License-Identifier: GPL-3.0-or-later
// A device held in memory whose flush, cut and seek can be told to fail: for the failures no
// backend of a test machine can be made to show. The bytes live in a medium that outlives the
// handle, since a run closes and drops the handles it was given.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/device_handle.h"

namespace sectorama::test {

struct MemoryMedium {
    std::vector<uint8_t> bytes;
    bool flushFails = false;
    int failingFlush = 0;  // which flush fails (1 = the first); 0 = none
    bool truncateFails = false;
    std::optional<uint64_t> failingSeek;  // the offset whose seek fails
    int flushes = 0;
    // Called before each write with its position (on the writer's thread): may throw.
    std::function<void(uint64_t position)> onWrite;
};

class MemoryDevice final : public DeviceHandle {
  public:
    explicit MemoryDevice(std::shared_ptr<MemoryMedium> medium) : medium_(std::move(medium)) {}

    std::size_t read(std::span<uint8_t> buf) override {
        auto& bytes = medium_->bytes;
        const std::size_t n =
            position_ >= bytes.size() ? 0 : std::min(buf.size(), bytes.size() - position_);
        std::memcpy(buf.data(), bytes.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t write(std::span<const uint8_t> buf) override {
        if (medium_->onWrite) medium_->onWrite(position_);
        auto& bytes = medium_->bytes;
        if (bytes.size() < position_ + buf.size()) bytes.resize(position_ + buf.size());
        std::memcpy(bytes.data() + position_, buf.data(), buf.size());
        position_ += buf.size();
        return buf.size();
    }
    // A failed seek leaves the position at 0, as a device that lost its place might.
    bool seek(uint64_t byteOffset) override {
        const bool ok = byteOffset != medium_->failingSeek;
        position_ = ok ? static_cast<std::size_t>(byteOffset) : 0;
        return ok;
    }
    bool flush() override {
        return !medium_->flushFails && ++medium_->flushes != medium_->failingFlush;
    }
    std::optional<uint64_t> size() override { return medium_->bytes.size(); }
    bool lock() override { return true; }
    std::optional<DiskGeometry> geometry() override { return std::nullopt; }
    std::optional<VolumeBitmap> volumeBitmap() override { return std::nullopt; }
    bool truncate(uint64_t byteLength) override {
        if (medium_->truncateFails) return false;
        medium_->bytes.resize(static_cast<std::size_t>(byteLength));
        return true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    HandleKind kind() const override { return HandleKind::BlockDevice; }

  private:
    std::shared_ptr<MemoryMedium> medium_;
    std::size_t position_ = 0;
    bool open_ = true;
};

// A handle field over a medium of `bytes` bytes of `fillByte`; the medium is returned through
// `out`.
inline HandlePtr memoryDevice(std::size_t bytes, std::shared_ptr<MemoryMedium>& out,
                              uint8_t fillByte = 0) {
    out = std::make_shared<MemoryMedium>();
    out->bytes.assign(bytes, fillByte);
    return std::make_unique<MemoryDevice>(out);
}

}  // namespace sectorama::test
