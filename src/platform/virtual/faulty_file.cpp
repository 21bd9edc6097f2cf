// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/faulty_file.h"

namespace sectorama {

namespace {

// Keeps its own byte position because the fault lists are checked against absolute offsets. Each
// read or write first seeks the wrapped file there, so the two positions need not agree between
// calls.
class FaultyFile final : public DeviceHandle {
  public:
    FaultyFile(HandlePtr file, std::shared_ptr<const ImageFaults> faults)
        : file_(std::move(file)), faults_(std::move(faults)) {}

    // Only the bytes that bytesBeforeHit allows are passed on, so a read reaching an unreadable
    // sector returns short; a failed seek reads nothing.
    std::size_t read(std::span<uint8_t> buf) override {
        const auto count = faults_->unreadable.bytesBeforeHit(position_, buf.size());
        return moved(
            file_->seek(position_) ? file_->read(buf.first(static_cast<std::size_t>(count))) : 0);
    }
    // The same as read, checked against the unwritable list.
    std::size_t write(std::span<const uint8_t> buf) override {
        const auto count = faults_->unwritable.bytesBeforeHit(position_, buf.size());
        return moved(
            file_->seek(position_) ? file_->write(buf.first(static_cast<std::size_t>(count))) : 0);
    }
    // The position is recorded even when the wrapped seek fails.
    bool seek(uint64_t byteOffset) override {
        position_ = byteOffset;
        return file_->seek(byteOffset);
    }
    bool seekOnlySetsPosition() const override { return file_->seekOnlySetsPosition(); }
    uint32_t logicalSectorBytes() override { return file_->logicalSectorBytes(); }
    bool flush() override { return file_->flush(); }
    std::optional<uint64_t> size() override { return file_->size(); }
    bool lock() override { return file_->lock(); }
    std::optional<DiskGeometry> geometry() override { return file_->geometry(); }
    std::optional<VolumeBitmap> volumeBitmap() override { return file_->volumeBitmap(); }
    bool truncate(uint64_t byteLength) override { return file_->truncate(byteLength); }
    void close() override { file_->close(); }
    bool isOpen() const override { return file_->isOpen(); }
    HandleKind kind() const override { return file_->kind(); }

  private:
    // Advances by what the wrapped file actually moved, so the next call continues right after it.
    std::size_t moved(std::size_t count) {
        position_ += count;
        return count;
    }

    HandlePtr file_;
    std::shared_ptr<const ImageFaults> faults_;
    uint64_t position_ = 0;
};

}  // namespace

// The faults are shared, so several handles can use one list.
HandlePtr withFileFaults(HandlePtr file, std::shared_ptr<const ImageFaults> faults) {
    return std::make_unique<FaultyFile>(std::move(file), std::move(faults));
}

}  // namespace sectorama
