// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/throwing_platform.h"

#include "support/forwarding_handle.h"

namespace sectorama::test {

// Wraps a handle from the inner platform. Construction adds one to the platform's shared open
// count, and the first close, or else destruction, takes it off. Each read first reports its path,
// so the chosen read can throw.
class CountedHandle final : public ForwardingHandle {
  public:
    CountedHandle(HandlePtr inner, ThrowingPlatform& platform, std::string path)
        : ForwardingHandle(std::move(inner)),
          platform_(platform),
          path_(std::move(path)),
          open_(platform.openHandles_) {
        ++*open_;
    }
    ~CountedHandle() override { close(); }

    std::size_t read(std::span<uint8_t> buf) override {
        // Reported before the inner read, so a throwing read never reaches the inner handle.
        platform_.reading(path_);
        return ForwardingHandle::read(buf);
    }
    void close() override {
        // counted_ keeps the destructor's close, after an explicit one, from decrementing twice.
        if (counted_) --*open_;
        counted_ = false;
        ForwardingHandle::close();
    }

  private:
    ThrowingPlatform& platform_;
    std::string path_;
    std::shared_ptr<int> open_;
    bool counted_ = true;
};

OpenResult ThrowingPlatform::open(std::string_view path, const OpenRequest& request) {
    OpenResult opened = ForwardingPlatform::open(path, request);
    // Only a successful open is wrapped and counted; a failure passes through as it came.
    if (opened.ok())
        opened.handle =
            std::make_unique<CountedHandle>(std::move(opened.handle), *this, std::string(path));
    return opened;
}

OpenResult ThrowingPlatform::createUserFile(std::string_view path) {
    OpenResult opened = ForwardingPlatform::createUserFile(path);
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
    // A throwAt_ of 0 disarms. Only reads on the chosen path count, so with throwAt_ 3 the third
    // throws and later reads pass.
    if (throwAt_ == 0 || path != throwPath_) return;
    if (++reads_ == throwAt_) throw std::runtime_error(throwText_);
}

}  // namespace sectorama::test
