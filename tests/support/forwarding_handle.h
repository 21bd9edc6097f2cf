// SPDX-License-Identifier: GPL-3.0-or-later
// A handle double that passes every call to the handle it owns and keeps the position the next
// transfer starts at. Doubles derive from it and override only the calls they change.
#pragma once

#include <utility>

#include "platform/device_handle.h"

namespace sectorama::test {

class ForwardingHandle : public DeviceHandle {
  public:
    explicit ForwardingHandle(HandlePtr inner) : inner_(std::move(inner)) {}

    std::size_t read(std::span<uint8_t> buf) override { return advanced(inner_->read(buf)); }
    std::size_t write(std::span<const uint8_t> buf) override {
        return advanced(inner_->write(buf));
    }
    bool seek(uint64_t byteOffset) override {
        position_ = byteOffset;
        return inner_->seek(byteOffset);
    }
    bool seekOnlySetsPosition() const override { return inner_->seekOnlySetsPosition(); }
    uint32_t logicalSectorBytes() override { return inner_->logicalSectorBytes(); }
    bool flush() override { return inner_->flush(); }
    std::optional<uint64_t> size() override { return inner_->size(); }
    bool lock() override { return inner_->lock(); }
    std::optional<DiskGeometry> geometry() override { return inner_->geometry(); }
    std::optional<VolumeBitmap> volumeBitmap() override { return inner_->volumeBitmap(); }
    bool truncate(uint64_t byteLength) override { return inner_->truncate(byteLength); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    HandleKind kind() const override { return inner_->kind(); }

  protected:
    uint64_t position() const { return position_; }

  private:
    std::size_t advanced(std::size_t count) {
        position_ += count;
        return count;
    }

    HandlePtr inner_;
    uint64_t position_ = 0;
};

}  // namespace sectorama::test
