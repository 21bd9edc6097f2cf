// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 through OpenSSL's libcrypto, which uses the processor's SHA instructions where it has
// them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sectorama {

using Sha256Digest = std::array<uint8_t, 32>;

// An incremental hash. It shares nothing with other objects, so it can be made on one thread and
// fed and finished on another (one thread at a time: hand it over with a join or a queue).
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    // False once the library has failed (the hash is then of no use).
    bool update(std::span<const uint8_t> bytes);
    // The digest of everything given since construction; nullopt when the library failed. The
    // object starts over afterwards.
    std::optional<Sha256Digest> finish();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
    bool failed_ = false;
};

// 64 lower-case hexadecimal digits.
std::string digestHex(const Sha256Digest& digest);
// Either case; nullopt unless exactly 64 hexadecimal digits.
std::optional<Sha256Digest> digestFromHex(std::string_view text);

}  // namespace sectorama
