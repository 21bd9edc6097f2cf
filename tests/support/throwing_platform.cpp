#include "support/throwing_platform.h"

namespace sectorama::test {

class CountedHandle final : public DeviceHandle {
  public:
    CountedHandle(HandlePtr inner, ThrowingPlatform& platform, std::string path)
        : inner_(std::move(inner)),
          platform_(platform),
          path_(std::move(path)),
          open_(platform.openHandles_) {
        ++*open_;
    }
    ~CountedHandle() override { close(); }

    std::size_t read(std::span<uint8_t> buf) override {
        platform_.reading(path_);
        return inner_->read(buf);
    }
    std::size_t write(std::span<const uint8_t> buf) override { return inner_->write(buf); }
    bool seek(uint64_t byteOffset) override { return inner_->seek(byteOffset); }
    bool seekOnlySetsPosition() const override { return inner_->seekOnlySetsPosition(); }
    uint32_t logicalSectorBytes() override { return inner_->logicalSectorBytes(); }
    bool flush() override { return inner_->flush(); }
    std::optional<uint64_t> size() override { return inner_->size(); }
    bool lock() override { return inner_->lock(); }
    std::optional<DiskGeometry> geometry() override { return inner_->geometry(); }
    std::optional<VolumeBitmap> volumeBitmap() override { return inner_->volumeBitmap(); }
    bool truncate(uint64_t byteLength) override { return inner_->truncate(byteLength); }
    void close() override {
        if (counted_) --*open_;
        counted_ = false;
        inner_->close();
    }
    bool isOpen() const override { return inner_->isOpen(); }
    HandleKind kind() const override { return inner_->kind(); }

  private:
    HandlePtr inner_;
    ThrowingPlatform& platform_;
    std::string path_;
    std::shared_ptr<int> open_;
    bool counted_ = true;
};

OpenResult ThrowingPlatform::open(std::string_view path, const OpenRequest& request) {
    OpenResult opened = ForwardingPlatform::open(path, request);
    if (opened.ok())
        opened.handle =
            std::make_unique<CountedHandle>(std::move(opened.handle), *this, std::string(path));
    return opened;
}

OpenResult ThrowingPlatform::openIdentified(const DeviceIdentity& device,
                                            const OpenRequest& request) {
    OpenResult opened = ForwardingPlatform::openIdentified(device, request);
    if (opened.ok())
        opened.handle =
            std::make_unique<CountedHandle>(std::move(opened.handle), *this, device.path);
    return opened;
}

void ThrowingPlatform::reading(const std::string& path) {
    if (throwAt_ == 0 || path != throwPath_) return;
    if (++reads_ == throwAt_) throw std::runtime_error(throwText_);
}

}  // namespace sectorama::test
