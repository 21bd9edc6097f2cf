// SPDX-License-Identifier: GPL-3.0-or-later
// A platform double over a real (virtual) platform: every call passes through, the handles it
// hands out are counted while open, and a read of a chosen path can be made to throw, as a
// failing allocation or a broken library would.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "support/forwarding_platform.h"

namespace sectorama::test {

class ThrowingPlatform final : public ForwardingPlatform {
  public:
    explicit ThrowingPlatform(std::unique_ptr<Platform> inner)
        : ForwardingPlatform(*inner), owned_(std::move(inner)) {}

    // The `readNumber`-th read (from 1) on a handle opened on `path` throws std::runtime_error
    // with `text`; reads before and after pass through.
    void throwOnRead(std::string path, int readNumber, std::string text) {
        throwPath_ = std::move(path);
        throwAt_ = readNumber;
        throwText_ = std::move(text);
        reads_ = 0;
    }
    // Handles opened through this platform and not yet closed.
    int openHandles() const { return *openHandles_; }

    OpenResult open(std::string_view path, const OpenRequest& request) override;
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override;
    OpenResult createUserFile(std::string_view path) override;

  private:
    friend class CountedHandle;
    // Throws when this read on `path` is the chosen one.
    void reading(const std::string& path);

    std::unique_ptr<Platform> owned_;  // the platform every call goes to
    std::shared_ptr<int> openHandles_ = std::make_shared<int>(0);
    std::string throwPath_;
    int throwAt_ = 0;
    std::string throwText_;
    int reads_ = 0;
};

}  // namespace sectorama::test
