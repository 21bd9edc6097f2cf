// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/device_calls.h"

#include <filesystem>

#include "mount/mount_commands.h"
#include "system/outside_tools.h"
#include "worker/identity_fields.h"

namespace sectorama::worker {

namespace {

// Each byte goes through the writer's vector form one u8 at a time; readBytes reads that same form
// back, so the two must change together.
void writeBytes(WireWriter& w, const std::vector<uint8_t>& bytes) {
    w.vector(bytes, [](WireWriter& out, uint8_t b) { out.u8(b); });
}

std::vector<uint8_t> readBytes(WireReader& r) {
    return r.vector<uint8_t>([](WireReader& in) { return in.u8(); });
}

// Lists of strings use the same vector form as the bytes above; readTexts is their only reader.
void writeTexts(WireWriter& w, const std::vector<std::string>& texts) {
    w.vector(texts, [](WireWriter& out, const std::string& t) { out.string(t); });
}

std::vector<std::string> readTexts(WireReader& r) {
    return r.vector<std::string>([](WireReader& in) { return in.string(); });
}

}  // namespace

// Every field that is not set here keeps its default, so op, handle and text are the whole
// request. Calls such as Read (number), Write (bytes) or Open (open) set their other fields after
// this.
DeviceRequest deviceCall(DeviceOp op, uint32_t handle, std::string text) {
    DeviceRequest request;
    request.op = op;
    request.handle = handle;
    request.text = std::move(text);
    return request;
}

// Byte 0 is the opcode and bytes 1 to 3 stay zero from the vector's fill. Then nsid, cdw10 and
// cdw11 fill bytes 4–7, 8–11 and 12–15, least significant byte first. Example: cdw10 = 0x0102 puts
// 0x02 at byte 8 and 0x01 at byte 9.
std::vector<uint8_t> nvmeCommandBytes(const NvmeAdminCommand& command) {
    std::vector<uint8_t> bytes(16);
    bytes[0] = command.opcode;
    const uint32_t fields[] = {command.nsid, command.cdw10, command.cdw11};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[4 + 4 * f + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
    }
    return bytes;
}

// nvmeCommandBytes always gives 16 bytes with bytes 1 to 3 at zero, so any block it made passes
// this test. Anything else is refused here, and onNvme then refuses the call.
std::optional<NvmeAdminCommand> nvmeCommandOf(std::span<const uint8_t> bytes) {
    if (bytes.size() != 16 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0) return std::nullopt;
    // Rebuilds a little-endian u32 from four bytes starting at `at`. This is the inverse of the
    // shifts in nvmeCommandBytes.
    const auto field = [bytes](std::size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 |
               static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    return NvmeAdminCommand{bytes[0], field(4), field(8), field(12)};
}

// The field order here is the wire format. decodeDeviceRequest reads the fields in exactly this
// order, so any field added, removed or moved must change in both places.
std::vector<uint8_t> encodeDeviceRequest(const DeviceRequest& q) {
    WireWriter w;
    w.enumeration(q.op);
    w.u32(q.handle);
    w.string(q.text);
    writeTexts(w, q.args);
    putIdentity(w, q.identity);
    w.u32(q.open.desiredAccess);
    w.u32(q.open.shareMode);
    w.u32(q.open.creation);
    w.u32(q.open.flagsAndAttributes);
    w.u64(q.number);
    w.u32(q.length);
    writeBytes(w, q.bytes);
    return w.take();
}

// decodeWhole runs the lambda over the payload. Each read mirrors one write in
// encodeDeviceRequest, in the same order.
Decoded<DeviceRequest> decodeDeviceRequest(std::span<const uint8_t> payload) {
    return decodeWhole<DeviceRequest>(payload, [](WireReader& r) {
        DeviceRequest q;
        q.op = r.enumeration(DeviceOp::CloseNvme);
        q.handle = r.u32();
        q.text = r.string();
        q.args = readTexts(r);
        q.identity = getIdentity(r);
        q.open.desiredAccess = r.u32();
        q.open.shareMode = r.u32();
        q.open.creation = r.u32();
        q.open.flagsAndAttributes = r.u32();
        q.number = r.u64();
        q.length = r.u32();
        q.bytes = readBytes(r);
        return q;
    });
}

// The reply's fields go out in a fixed order that decodeDeviceReply follows. The optional fields
// use the writer's optional form, so an absent identity, geometry or bitmap costs only its marker.
std::vector<uint8_t> encodeDeviceReply(const DeviceReply& a) {
    WireWriter w;
    w.boolean(a.ok);
    // The signed error travels as its u32 bit pattern. The cast back in decodeDeviceReply restores
    // it, so -5 goes out as 4294967291 and comes back as -5.
    w.u32(static_cast<uint32_t>(a.error));
    w.string(a.text);
    w.u32(a.handle);
    w.u64(a.number);
    w.optional(a.size, [](WireWriter& out, uint64_t size) { out.u64(size); });
    writeBytes(w, a.bytes);
    writeTexts(w, a.texts);
    w.vector(a.drives, [](WireWriter& out, const DriveEntry& d) {
        out.string(d.drive);
        out.string(d.entry);
    });
    w.optional(a.identity, putIdentity);
    w.optional(a.geometry, [](WireWriter& out, const DiskGeometry& g) {
        out.i64(g.cylinders);
        out.u32(g.mediaType);
        out.u32(g.tracksPerCylinder);
        out.u32(g.sectorsPerTrack);
        out.u32(g.bytesPerSector);
    });
    // Only the bitmap's header and its unreadable counts are written, never its bytes. A decoded
    // bitmap therefore has no bytes, and the window fetches them with BitmapBytes.
    w.optional(a.bitmap, [](WireWriter& out, const VolumeBitmap& b) {
        out.i64(b.startingLcn);
        out.i64(b.bitmapSize);
        out.u64(b.unreadable.sectors);
        out.u64(b.unreadable.clusters);
        out.u64(b.unreadable.readableUsedEnd);
    });
    return w.take();
}

// This reads the fields in the same order encodeDeviceReply writes them. A missing or extra read
// would shift every field after it.
Decoded<DeviceReply> decodeDeviceReply(std::span<const uint8_t> payload) {
    return decodeWhole<DeviceReply>(payload, [](WireReader& r) {
        DeviceReply a;
        a.ok = r.boolean();
        a.error = static_cast<int32_t>(r.u32());
        a.text = r.string();
        a.handle = r.u32();
        a.number = r.u64();
        a.size = r.optional<uint64_t>([](WireReader& in) { return in.u64(); });
        a.bytes = readBytes(r);
        a.texts = readTexts(r);
        a.drives = r.vector<DriveEntry>([](WireReader& in) {
            DriveEntry d;
            d.drive = in.string();
            d.entry = in.string();
            return d;
        });
        a.identity = r.optional<DeviceIdentity>(getIdentity);
        a.geometry = r.optional<DiskGeometry>([](WireReader& in) {
            DiskGeometry g;
            g.cylinders = in.i64();
            g.mediaType = in.u32();
            g.tracksPerCylinder = in.u32();
            g.sectorsPerTrack = in.u32();
            g.bytesPerSector = in.u32();
            return g;
        });
        a.bitmap = r.optional<VolumeBitmap>([](WireReader& in) {
            VolumeBitmap b;
            b.startingLcn = in.i64();
            b.bitmapSize = in.i64();
            b.unreadable.sectors = in.u64();
            b.unreadable.clusters = in.u64();
            b.unreadable.readableUsedEnd = in.u64();
            return b;
        });
        return a;
    });
}

}  // namespace sectorama::worker

namespace sectorama::worker {

// The path's directory is dropped before the name is compared, so "/usr/bin/X" yields "X" when X
// is one of the two tools. onSystem also requires the result to equal the program text exactly, so
// a program with a directory part is still refused there.
std::string rootToolName(const std::string& program) {
    const std::string name = std::filesystem::path(program).filename().string();
    return name == kFileDiskProgram || name == kCheckDiskScript ? name : std::string();
}

}  // namespace sectorama::worker
