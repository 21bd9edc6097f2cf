// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/remote_device.h"

#include <algorithm>
#include <cstring>

namespace sectorama::worker {

// The result is either a reply with an empty error, or no reply with a reason. The connection is
// kept, except when a reply arrives that cannot be decoded.
DeviceAnswer askWorker(WorkerConnection& connection, const DeviceRequest& request,
                       std::optional<uint64_t> generation) {
    constexpr const char* kNoWorker = "The disk worker did not answer.";
    // A handle's worker is asked or nobody: another would not know its number.
    WorkerClient* const serving = generation ? connection.serving() : connection.queryClient();
    // Example: a handle opened while the connection's generation was 3 gets kNoWorker once the
    // connection reports 4. No request is sent in that case, so the new worker never sees a number
    // it did not hand out.
    if (!serving || (generation && connection.generation() != *generation))
        return {std::nullopt, kNoWorker};
    WorkerClient& client = *serving;
    const std::optional<Frame> frame = client.call(encodeDeviceRequest(request));
    // The client's own refusal text is preferred. kNoWorker stands in only when the client gave no
    // reason.
    if (!frame) return {std::nullopt, client.refusal().empty() ? kNoWorker : client.refusal()};
    // An Error frame means the worker refused this one call, so the connection stays. If even the
    // error text cannot be decoded, the caller still gets kNoWorker.
    if (frame->type == static_cast<uint16_t>(MessageType::Error)) {
        Decoded<std::string> text = decodeText(frame->payload);
        return {std::nullopt, text.value ? std::move(*text.value) : kNoWorker};
    }
    Decoded<DeviceReply> reply = decodeDeviceReply(frame->payload);
    if (!reply.value) {
        // A worker whose replies cannot be read is not asked again.
        connection.drop();
        return {std::nullopt, "The disk worker sent a reply that cannot be read: " + reply.error};
    }
    return {std::move(reply.value), {}};
}

// Once the object is released, nothing more is sent. Every request is stamped with this object's
// number and checked against the generation captured at construction.
std::optional<DeviceReply> RemoteObject::ask(DeviceRequest request) {
    if (released_) return std::nullopt;
    request.handle = id_;
    return askWorker(*connection_, request, generation_).reply;
}

// released_ is set whether or not the worker answered the closing call. A gone worker therefore
// never gets a second close from the destructor.
void RemoteObject::release(DeviceOp closing) {
    if (released_) return;
    DeviceRequest request;
    request.op = closing;
    ask(request);
    released_ = true;
}

// This is true only when a reply arrived and it says ok. A refused call and a missing worker both
// read as false.
bool RemoteHandle::yes(DeviceOp op, uint64_t number) {
    DeviceRequest request;
    request.op = op;
    request.number = number;
    const std::optional<DeviceReply> reply = ask(request);
    return reply && reply->ok;
}

// A large buffer is read in pieces of at most kMaxTransferBytes. Example: 2.5 times that size
// takes three requests, the last one for half. The loop stops at the first failed or short piece
// and returns what was read so far. got is capped at want, so a longer reply cannot overrun buf.
std::size_t RemoteHandle::read(std::span<uint8_t> buf) {
    std::size_t done = 0;
    while (done < buf.size()) {
        const std::size_t want = std::min<std::size_t>(buf.size() - done, kMaxTransferBytes);
        DeviceRequest request;
        request.op = DeviceOp::Read;
        request.number = want;
        const std::optional<DeviceReply> reply = ask(request);
        if (!reply) break;
        const std::size_t got = std::min(reply->bytes.size(), want);
        std::memcpy(buf.data() + done, reply->bytes.data(), got);
        done += got;
        if (got < want) break;
    }
    return done;
}

// Each piece's bytes travel in the request, and the reply's number gives how many were written. As
// in read, the first failed or short piece ends the loop with the count so far.
std::size_t RemoteHandle::write(std::span<const uint8_t> buf) {
    std::size_t done = 0;
    while (done < buf.size()) {
        const std::size_t want = std::min<std::size_t>(buf.size() - done, kMaxTransferBytes);
        DeviceRequest request;
        request.op = DeviceOp::Write;
        request.bytes.assign(buf.begin() + static_cast<std::ptrdiff_t>(done),
                             buf.begin() + static_cast<std::ptrdiff_t>(done + want));
        const std::optional<DeviceReply> reply = ask(std::move(request));
        if (!reply) break;
        const std::size_t got = std::min<std::size_t>(reply->number, want);
        done += got;
        if (got < want) break;
    }
    return done;
}

bool RemoteHandle::seek(uint64_t byteOffset) {
    return yes(DeviceOp::Seek, byteOffset);
}

bool RemoteHandle::flush() {
    return yes(DeviceOp::Flush);
}

bool RemoteHandle::lock() {
    return yes(DeviceOp::Lock);
}

bool RemoteHandle::truncate(uint64_t byteLength) {
    return yes(DeviceOp::Truncate, byteLength);
}

// The value is cached after the first answered call. A failed call returns 512 without caching it,
// so the next call asks the worker again.
uint32_t RemoteHandle::logicalSectorBytes() {
    if (!sectorBytes_) {
        DeviceRequest request;
        request.op = DeviceOp::LogicalSectorBytes;
        const std::optional<DeviceReply> reply = ask(request);
        if (!reply) return 512;
        sectorBytes_ = static_cast<uint32_t>(reply->number);
    }
    return *sectorBytes_;
}

// nullopt covers both a failed call and a reply that came without a size. The same holds for
// geometry below.
std::optional<uint64_t> RemoteHandle::size() {
    DeviceRequest request;
    request.op = DeviceOp::Size;
    const std::optional<DeviceReply> reply = ask(request);
    return reply ? reply->size : std::nullopt;
}

std::optional<DiskGeometry> RemoteHandle::geometry() {
    DeviceRequest request;
    request.op = DeviceOp::Geometry;
    const std::optional<DeviceReply> reply = ask(request);
    return reply ? reply->geometry : std::nullopt;
}

// The first reply brings the bitmap's description and, in number, the total byte count. The
// remaining bytes are fetched by offset in pieces of at most kMaxTransferBytes. A piece that fails
// or returns a different length discards the whole bitmap.
std::optional<VolumeBitmap> RemoteHandle::volumeBitmap() {
    DeviceRequest request;
    request.op = DeviceOp::VolumeBitmap;
    const std::optional<DeviceReply> header = ask(request);
    if (!header || !header->bitmap) return std::nullopt;
    VolumeBitmap bitmap = *header->bitmap;
    const uint64_t total = header->number;
    while (bitmap.bytes.size() < total) {
        DeviceRequest piece;
        piece.op = DeviceOp::BitmapBytes;
        piece.number = bitmap.bytes.size();
        piece.length = static_cast<uint32_t>(
            std::min<uint64_t>(total - bitmap.bytes.size(), kMaxTransferBytes));
        const std::optional<DeviceReply> reply = ask(piece);
        if (!reply || reply->bytes.size() != piece.length) return std::nullopt;
        bitmap.bytes.insert(bitmap.bytes.end(), reply->bytes.begin(), reply->bytes.end());
    }
    return bitmap;
}

// This is true only when the worker answered and said ok.
bool RemoteSmart::version() {
    DeviceRequest request;
    request.op = DeviceOp::SmartVersion;
    const std::optional<DeviceReply> reply = ask(request);
    return reply && reply->ok;
}

// reply is zeroed before the answer is checked, so a failed call leaves only zeros. At most
// reply.size() bytes are copied. bridgePassesNothing_ is reset from number on every answered call.
// The result is the worker's ok, even when bytes were copied.
bool RemoteSmart::command(DeviceOp op, std::span<const uint8_t> commandBlock,
                          std::span<uint8_t> reply) {
    DeviceRequest request;
    request.op = op;
    request.bytes.assign(commandBlock.begin(), commandBlock.end());
    request.length = static_cast<uint32_t>(reply.size());
    const std::optional<DeviceReply> answer = ask(std::move(request));
    std::fill(reply.begin(), reply.end(), uint8_t{0});
    if (!answer) return false;
    std::copy_n(answer->bytes.begin(), std::min(answer->bytes.size(), reply.size()), reply.begin());
    bridgePassesNothing_ = answer->number == 1;
    return answer->ok;
}

// This is stricter than the S.M.A.R.T. calls: data is filled only when the worker says ok and sent
// exactly data.size() bytes. Otherwise it stays zeroed.
bool RemoteNvme::adminRead(const NvmeAdminCommand& command, std::span<uint8_t> data) {
    DeviceRequest request;
    request.op = DeviceOp::NvmeAdmin;
    request.bytes = nvmeCommandBytes(command);
    request.length = static_cast<uint32_t>(data.size());
    const std::optional<DeviceReply> answer = ask(std::move(request));
    std::fill(data.begin(), data.end(), uint8_t{0});
    if (!answer || !answer->ok || answer->bytes.size() != data.size()) return false;
    std::copy(answer->bytes.begin(), answer->bytes.end(), data.begin());
    return true;
}

// The two S.M.A.R.T. calls differ only in the op they send. command does the rest.
bool RemoteSmart::sendCommand(std::span<const uint8_t> commandBlock, std::span<uint8_t> reply) {
    return command(DeviceOp::SmartCommand, commandBlock, reply);
}

bool RemoteSmart::receiveData(std::span<const uint8_t> commandBlock, std::span<uint8_t> reply) {
    return command(DeviceOp::SmartData, commandBlock, reply);
}

}  // namespace sectorama::worker
