// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/wire.h"

namespace sectorama::worker {

// Low byte first. For example, value 0x0102 with bytes 2 pushes 0x02 and then 0x01.
void WireWriter::little(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A u32 length, then the raw bytes with no terminator. string() on the reader takes exactly that
// many bytes.
void WireWriter::string(std::string_view text) {
    u32(static_cast<uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

// After the first failure this returns 0 without moving the position, so later reads all yield
// zero values.
uint64_t WireReader::little(int bytes) {
    if (!ok()) return 0;
    if (remaining() < static_cast<size_t>(bytes)) {
        fail("a message shorter than its fields");
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(bytes_[position_ + static_cast<size_t>(i)]) << (8 * i);
    position_ += static_cast<size_t>(bytes);
    return value;
}

// Four bytes are read as a signed 32-bit value and checked against the bounds. For example,
// 0xFFFFFFFF becomes -1, is below 0, and fails with low returned.
int32_t WireReader::i32InRange(int32_t low, int32_t high) {
    const auto value = static_cast<int64_t>(static_cast<int32_t>(u32()));
    if (value < low || value > high) {
        fail("a value out of range");
        return low;
    }
    return static_cast<int32_t>(value);
}

// A byte above 1 fails the reader but still returns false, because only 1 counts as true.
bool WireReader::boolean() {
    const uint8_t value = u8();
    if (value > 1) fail("a flag that is neither 0 nor 1");
    return value == 1;
}

std::string WireReader::string() {
    const uint32_t length = u32();
    if (!ok()) return {};
    if (length > remaining()) {
        fail("a text longer than its message");
        return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return text;
}

// Only the first reason is kept, so error() names the earliest fault in the message.
void WireReader::fail(std::string reason) {
    if (ok()) error_ = std::move(reason);
}

bool WireReader::finish() {
    if (ok() && remaining() != 0) fail("bytes left over after the last field");
    return ok();
}

}  // namespace sectorama::worker
