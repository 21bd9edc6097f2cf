// SPDX-License-Identifier: GPL-3.0-or-later
// A block of bytes aligned for direct I/O (4096 bytes: the page and the largest logical sector),
// owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace sectorama {

inline constexpr std::size_t kDirectIoAlignment = 4096;

class AlignedBuffer {
  public:
    AlignedBuffer() = default;
    explicit AlignedBuffer(std::size_t bytes)
        : data_(
              static_cast<uint8_t*>(::operator new (bytes, std::align_val_t{kDirectIoAlignment}))),
          size_(bytes) {}

    std::span<uint8_t> bytes() const { return {data_.get(), size_}; }

  private:
    struct Free {
        void operator()(uint8_t* p) const {
            ::operator delete (p, std::align_val_t{kDirectIoAlignment});
        }
    };
    std::unique_ptr<uint8_t, Free> data_;
    std::size_t size_ = 0;
};

}  // namespace sectorama
