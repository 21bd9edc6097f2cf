// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/sha256.h"

#include <openssl/evp.h>

namespace sectorama {

struct Sha256::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    // The context is freed with EVP_MD_CTX_free when its Context is destroyed; a failed allocation
    // leaves evp null.
    std::unique_ptr<EVP_MD_CTX, Free> evp{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    // failed_ is set when the context could not be made or initialised, and update and finish then
    // refuse.
    failed_ = !context_->evp || EVP_DigestInit_ex(context_->evp.get(), EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

bool Sha256::update(std::span<const uint8_t> bytes) {
    // A moved-from object has no context_ and returns false.
    if (!context_ || failed_) return false;
    // An empty span skips the library call and keeps the current state.
    if (!bytes.empty() && EVP_DigestUpdate(context_->evp.get(), bytes.data(), bytes.size()) != 1)
        failed_ = true;
    return !failed_;
}

std::optional<Sha256Digest> Sha256::finish() {
    if (!context_) return std::nullopt;
    Sha256Digest digest{};
    unsigned int length = 0;
    const bool done = !failed_ &&
                      EVP_DigestFinal_ex(context_->evp.get(), digest.data(), &length) == 1 &&
                      length == digest.size();
    // The context is initialised again whether or not finishing worked, so the object starts over;
    // if that fails, the next use fails too.
    failed_ = EVP_DigestInit_ex(context_->evp.get(), EVP_sha256(), nullptr) != 1;
    if (!done) return std::nullopt;
    return digest;
}

std::string digestHex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        // The high nibble comes first, so the byte 0xA5 gives "a5".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<Sha256Digest> digestFromHex(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Sha256Digest digest{};
    // The length is checked first, so the loop's indexes stay inside the text.
    if (text.size() != digest.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = value(text[2 * i]);
        const int low = value(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return digest;
}

}  // namespace sectorama
