// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/ntfs_records.h"

#include <algorithm>

#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

// The fixup stride is the NTFS block size, whatever the sector size.
constexpr std::size_t kFixupStride = 512;
// An attribute of this type ends the attribute list.
constexpr uint32_t kAttrEnd = 0xFFFFFFFFu;
// The non-resident header must reach 0x40 so that every field read from it, up to the initialized
// size at 0x38, lies inside the attribute.
constexpr std::size_t kNonResidentHeaderBytes = 0x40;

// A little-endian integer of `bytes` bytes (1..8), sign-extended when `isSigned`.
uint64_t runField(std::span<const uint8_t> bytes, std::size_t offset, unsigned count,
                  bool isSigned) {
    uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) value |= uint64_t{bytes[offset + i]} << (8 * i);
    // Sign-extends from the top byte: the two bytes 00 FF give 0xFF00, whose high bit is set, so
    // the result is -256 as a two's-complement value.
    if (isSigned && count < 8 && (bytes[offset + count - 1] & 0x80) != 0)
        value |= ~uint64_t{0} << (8 * count);
    return value;
}

}  // namespace

bool applyNtfsFixups(std::span<uint8_t> record, const char (&magic)[5]) {
    if (record.size() < kFixupStride || record.size() % kFixupStride != 0) return false;
    if (!std::equal(record.begin(), record.begin() + 4, magic)) return false;
    const std::size_t usaOffset = le16(record, 4);
    const std::size_t usaCount = le16(record, 6);
    const std::size_t strides = record.size() / kFixupStride;
    // A 1024-byte record has two strides, so it needs three words: the sequence number and one
    // saved word per stride. The whole array must lie in the first stride.
    if (usaCount != strides + 1 || usaOffset % 2 != 0 || usaOffset + 2 * usaCount > kFixupStride)
        return false;
    const uint16_t usn = le16(record, usaOffset);
    for (std::size_t i = 1; i < usaCount; ++i) {
        const std::size_t end = i * kFixupStride - 2;
        // Each stride's last word must still hold the sequence number; a mismatch fails the
        // record, because that stride and the rest were not written together.
        if (le16(record, end) != usn) return false;
        record[end] = record[usaOffset + 2 * i];
        record[end + 1] = record[usaOffset + 2 * i + 1];
    }
    return true;
}

std::optional<std::span<const uint8_t>> findUnnamedAttribute(std::span<const uint8_t> record,
                                                             uint32_t type) {
    // The walk starts at the first attribute's offset (0x14) and stops at the record's in-use size
    // (0x18) or at the buffer's end, whichever comes first.
    const std::size_t limit = std::min<std::size_t>(le32(record, 0x18), record.size());
    std::size_t offset = le16(record, 0x14);
    while (offset < limit && limit - offset >= 8) {
        const uint32_t attrType = le32(record, offset);
        if (attrType == kAttrEnd) return std::nullopt;
        const std::size_t length = le32(record, offset + 4);
        // A length under 16 would not cover the header and could stall the walk; a length past the
        // limit would leave the record.
        if (length < 16 || length > limit - offset) return std::nullopt;
        // Byte 9 is the name length, so 0 picks the unnamed attribute.
        if (attrType == type && le8(record, offset + 9) == 0) return record.subspan(offset, length);
        offset += length;
    }
    return std::nullopt;
}

std::optional<std::span<const uint8_t>> residentValue(std::span<const uint8_t> attribute) {
    // Byte 8 is the non-resident flag; the value's length is at 0x10 and its offset at 0x14.
    if (le8(attribute, 8) != 0 || attribute.size() < 0x18) return std::nullopt;
    const std::size_t length = le32(attribute, 0x10);
    const std::size_t offset = le16(attribute, 0x14);
    if (offset > attribute.size() || length > attribute.size() - offset) return std::nullopt;
    return attribute.subspan(offset, length);
}

RunlistExtent decodeRunlist(std::span<const uint8_t> attribute, uint64_t totalClusters) {
    RunlistExtent extent;
    if (le8(attribute, 8) == 0 || attribute.size() < kNonResidentHeaderBytes) {
        extent.problem = "the attribute is resident or too short for a runlist";
        return extent;
    }
    extent.lowestVcn = le64(attribute, 0x10);
    // VCNs count clusters of a stream of at most 2^63 bytes.
    constexpr uint64_t kMaxVcn = uint64_t{1} << 48;
    std::size_t pos = le16(attribute, 0x20);
    uint64_t vcn = extent.lowestVcn;
    uint64_t lcn = 0;
    if (vcn > kMaxVcn) extent.problem = "its first VCN is impossibly large";
    while (extent.problem.empty() && pos < attribute.size() && attribute[pos] != 0) {
        // The low nibble is the size of the length field and the high nibble is the size of the
        // LCN delta: header 0x31 has a 1-byte length and a 3-byte delta.
        const unsigned lengthBytes = attribute[pos] & 0x0F;
        const unsigned lcnBytes = attribute[pos] >> 4;
        if (lengthBytes == 0 || lengthBytes > 8 || lcnBytes > 8 ||
            attribute.size() - pos - 1 < std::size_t{lengthBytes} + lcnBytes) {
            extent.problem = "its runlist is malformed";
            break;
        }
        DataRun run{vcn, runField(attribute, pos + 1, lengthBytes, false), std::nullopt};
        // Capping the length at kMaxVcn - vcn keeps vcn + length at or below 2^48, so the sum
        // never overflows.
        if (run.length == 0 || run.length > kMaxVcn - vcn) {
            extent.problem = "its runlist has a run of an impossible length";
            break;
        }
        // A run with no LCN field is sparse and keeps no lcn.
        if (lcnBytes != 0) {
            // The delta is relative to the previous run's LCN. A negative delta moves back, and a
            // result below 0 wraps to a huge value that the next check rejects.
            lcn += runField(attribute, pos + 1 + lengthBytes, lcnBytes, true);  // wraps like int64
            if (lcn >= totalClusters || run.length > totalClusters - lcn) {
                extent.problem = "its runlist reaches past the volume's end";
                break;
            }
            run.lcn = lcn;
        }
        extent.runs.push_back(run);
        vcn += run.length;
        pos += 1 + lengthBytes + lcnBytes;
    }
    return extent;
}

std::optional<NonResidentStream> decodeNonResident(std::span<const uint8_t> attribute,
                                                   uint64_t totalClusters) {
    RunlistExtent extent = decodeRunlist(attribute, totalClusters);
    if (!extent.problem.empty() || extent.lowestVcn != 0) return std::nullopt;  // not the first
    for (const DataRun& run : extent.runs) {
        if (run.vcn + run.length > totalClusters) return std::nullopt;
    }
    NonResidentStream stream;
    stream.runs = std::move(extent.runs);
    stream.dataSize = le64(attribute, 0x30);
    // Clamped so that the initialized size never exceeds the data size.
    stream.initializedSize = std::min(le64(attribute, 0x38), stream.dataSize);
    return stream;
}

}  // namespace sectorama
