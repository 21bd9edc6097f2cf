// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the worker's messages: little-endian integers, length-prefixed strings, optionals
// and vectors. The reader never trusts a length: a field that runs past the payload, an enum out of
// range or bytes left over make the whole message refused, with a reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sectorama::worker {

class WireWriter {
  public:
    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value) { little(value, 2); }
    void u32(uint32_t value) { little(value, 4); }
    void u64(uint64_t value) { little(value, 8); }
    void i64(int64_t value) { little(static_cast<uint64_t>(value), 8); }
    void boolean(bool value) { u8(value ? 1 : 0); }
    void string(std::string_view text);
    template <typename T, typename Each>
    void optional(const std::optional<T>& value, Each each) {
        boolean(value.has_value());
        if (value) each(*this, *value);
    }
    template <typename T, typename Each>
    void vector(const std::vector<T>& values, Each each) {
        u32(static_cast<uint32_t>(values.size()));
        for (const T& value : values) each(*this, value);
    }
    template <typename Enum>
    void enumeration(Enum value) {
        u8(static_cast<uint8_t>(value));
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    void little(uint64_t value, int bytes);
    std::vector<uint8_t> bytes_;
};

// Reads fields in order. After the first failure every read returns a zero value and the failure
// stays: a decoder reads all its fields and asks finish() once.
class WireReader {
  public:
    explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t u8() { return static_cast<uint8_t>(little(1)); }
    uint16_t u16() { return static_cast<uint16_t>(little(2)); }
    uint32_t u32() { return static_cast<uint32_t>(little(4)); }
    uint64_t u64() { return little(8); }
    int64_t i64() { return static_cast<int64_t>(little(8)); }
    int32_t i32InRange(int32_t low, int32_t high);
    bool boolean();
    std::string string();
    template <typename T, typename Each>
    std::optional<T> optional(Each each) {
        if (!boolean()) return std::nullopt;
        return each(*this);
    }
    template <typename T, typename Each>
    std::vector<T> vector(Each each) {
        const uint32_t count = u32();
        // Every element takes at least one byte: a count beyond what is left is a lie.
        if (count > remaining()) {
            fail("a list longer than its message");
            return {};
        }
        std::vector<T> values;
        values.reserve(count);
        for (uint32_t i = 0; i < count && ok(); ++i) values.push_back(each(*this));
        return values;
    }
    // An enum stored as u8 whose values run from 0 to `last`.
    template <typename Enum>
    Enum enumeration(Enum last) {
        const uint8_t value = u8();
        if (value > static_cast<uint8_t>(last)) {
            fail("a value out of range");
            return Enum{};
        }
        return static_cast<Enum>(value);
    }
    // The same for enums whose values are not 0..n (message box icons): `allowed` lists them.
    template <typename Enum>
    Enum oneOf(std::initializer_list<Enum> allowed) {
        const uint8_t value = u8();
        for (Enum e : allowed)
            if (static_cast<uint8_t>(e) == value) return e;
        fail("a value out of range");
        return *allowed.begin();
    }

    void fail(std::string reason);
    bool ok() const { return error_.empty(); }
    size_t remaining() const { return bytes_.size() - position_; }
    // True when every field was read and nothing is left over; otherwise error() says why.
    bool finish();
    const std::string& error() const { return error_; }

  private:
    uint64_t little(int bytes);
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    std::string error_;
};

// A decoded message, or why it was refused.
template <typename T>
struct Decoded {
    std::optional<T> value;
    std::string error;
};

// Runs `read` over the payload and takes its value only when every byte was used as a field.
template <typename T, typename Read>
Decoded<T> decodeWhole(std::span<const uint8_t> payload, Read read) {
    WireReader reader(payload);
    T value = read(reader);
    if (!reader.finish()) return {std::nullopt, reader.error()};
    return {std::move(value), {}};
}

}  // namespace sectorama::worker
