// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/device_server.h"

#include "platform/common/ascii_case.h"
#include "platform/common/device_path.h"

namespace sectorama::worker {

namespace {

// Enough for every panel and run of one window; a window that opens more forgets to close.
constexpr size_t kMaxOpen = 256;

// Only a path that parses as a volume or a whole disk counts as a device. Every other kind is
// refused before the platform is asked to open it.
bool namesDevice(std::string_view path) {
    const ParsedPath::Kind kind = parseDevicePath(path).kind;
    return kind == ParsedPath::Kind::Volume || kind == ParsedPath::Kind::Disk;
}

// S.M.A.R.T. and NVMe opens accept a whole disk, or the one fixed SMARTVSD path in any letter
// case, since asciiUpper makes the comparison case-blind. Volumes are not accepted here.
bool namesSmartDevice(std::string_view path) {
    return parseDevicePath(path).kind == ParsedPath::Kind::Disk ||
           asciiUpper(path) == R"(\\.\SMARTVSD)";
}

// The reply is set and the refusal stays empty, which is how callers tell an answer from a
// refusal.
DeviceAnswer replied(DeviceReply reply) {
    return {std::move(reply), {}};
}

// With no reply, the reason is sent back as an Error in place of a DeviceReply.
DeviceAnswer refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

// A reply whose only content is its yes/no. It is used for the closes and for SmartVersion.
DeviceReply yes(bool ok) {
    DeviceReply reply;
    reply.ok = ok;
    return reply;
}

}  // namespace

// Only block-device handles need an explicit close. The S.M.A.R.T. and NVMe transports are owned
// by unique_ptrs and go when their maps are destroyed.
DeviceServer::~DeviceServer() {
    for (auto& [id, open] : handles_) open.handle->close();
}

// Ops are routed by kind: opens, NVMe calls, S.M.A.R.T. channel calls and handle calls. Every
// other op, such as Drives, Identify or RunProgram, falls through to onSystem.
DeviceAnswer DeviceServer::serve(const DeviceRequest& q) {
    switch (q.op) {
        case DeviceOp::Open:
            if (!namesDevice(q.text)) return refused("Open refused: " + q.text + " is no device");
            return opened(platform_.open(q.text, q.open));
        case DeviceOp::OpenIdentified:
            if (!namesDevice(q.identity.path))
                return refused("Open refused: " + q.identity.path + " is no device");
            return opened(platform_.openIdentified(q.identity, q.open));
        case DeviceOp::OpenSmart: {
            if (!namesSmartDevice(q.text))
                return refused("Open refused: " + q.text + " is no disk");
            // The limit is checked before the platform opens anything, so a full server opens
            // nothing.
            if (openCount() >= kMaxOpen) return refused("Open refused: too many open devices");
            SmartOpenResult result = platform_.openSmart(q.text, q.open);
            DeviceReply reply;
            // The platform's error code is passed back even on success. A failed open is a reply
            // with ok false, not a refusal.
            reply.error = result.error.code;
            if (result.ok()) {
                reply.ok = true;
                // The channel's number is drawn from the same counter as block handles. That keeps
                // ids from repeating across the three maps.
                reply.handle = nextId();
                channels_[reply.handle] = std::move(result.transport);
            }
            return replied(std::move(reply));
        }
        case DeviceOp::OpenNvme:
        case DeviceOp::NvmeAdmin:
        case DeviceOp::CloseNvme:
            return onNvme(q);
        case DeviceOp::SmartVersion:
        case DeviceOp::SmartCommand:
        case DeviceOp::SmartData:
        case DeviceOp::CloseSmart:
            return onChannel(q);
        case DeviceOp::Read:
        case DeviceOp::Write:
        case DeviceOp::Seek:
        case DeviceOp::Flush:
        case DeviceOp::Size:
        case DeviceOp::Geometry:
        case DeviceOp::VolumeBitmap:
        case DeviceOp::BitmapBytes:
        case DeviceOp::LogicalSectorBytes:
        case DeviceOp::Lock:
        case DeviceOp::Truncate:
        case DeviceOp::Close:
            return onHandle(q);
        default:
            return onSystem(q);
    }
}

// A failed open is answered with its error and problem text. A successful one is handed out only
// after the two checks below. Every refused path closes the handle first, so nothing opened is
// left behind.
DeviceAnswer DeviceServer::opened(OpenResult result) {
    DeviceReply reply;
    reply.error = result.error.code;
    reply.text = result.problem;
    if (!result.ok()) return replied(std::move(reply));
    // Judged on what was opened: a device path that reached anything else is not handed out.
    if (result.handle->kind() != HandleKind::BlockDevice) {
        result.handle->close();
        return refused("Open refused: not a device");
    }
    // Unlike OpenSmart and OpenNvme, this limit is checked after the device was opened, so the
    // handle must be closed here.
    if (openCount() >= kMaxOpen) {
        result.handle->close();
        return refused("Open refused: too many open devices");
    }
    reply.ok = true;
    reply.handle = nextId();
    // The bitmap slot starts empty. BitmapBytes on this handle is refused until VolumeBitmap has
    // filled it.
    handles_[reply.handle] = Open{std::move(result.handle), std::nullopt};
    return replied(std::move(reply));
}

// Every handle op first looks up the number. An id that was never issued, or was already closed,
// is refused rather than answered.
DeviceAnswer DeviceServer::onHandle(const DeviceRequest& q) {
    const auto found = handles_.find(q.handle);
    if (found == handles_.end())
        return refused("Device call refused: no open handle " + std::to_string(q.handle));
    DeviceHandle& handle = *found->second.handle;
    DeviceReply reply;
    switch (q.op) {
        case DeviceOp::Read: {
            if (q.number > kMaxTransferBytes)
                return refused("Read refused: more than " + std::to_string(kMaxTransferBytes) +
                               " bytes");
            // The buffer is sized to the request and then shrunk to what read reports. Asking for
            // 4096 bytes when 512 arrive returns 512 bytes.
            reply.bytes.resize(q.number);
            reply.bytes.resize(handle.read(reply.bytes));
            reply.ok = true;
            break;
        }
        case DeviceOp::Write:
            if (q.bytes.size() > kMaxTransferBytes)
                return refused("Write refused: more than " + std::to_string(kMaxTransferBytes) +
                               " bytes");
            // The count actually written goes back in number. ok only says the call was made, not
            // that every byte went.
            reply.number = handle.write(q.bytes);
            reply.ok = true;
            break;
        case DeviceOp::Seek:
            reply.ok = handle.seek(q.number);
            break;
        case DeviceOp::Flush:
            reply.ok = handle.flush();
            break;
        // Size, Geometry and LogicalSectorBytes leave ok false. Their answer is the size, the
        // geometry or the number.
        case DeviceOp::Size:
            reply.size = handle.size();
            break;
        case DeviceOp::Geometry:
            reply.geometry = handle.geometry();
            break;
        // The whole bitmap stays on the server with this handle, replacing any earlier one. The
        // reply carries only the header and the byte count in number. If the platform gives no
        // bitmap, the slot is emptied and later BitmapBytes calls are refused.
        case DeviceOp::VolumeBitmap: {
            std::optional<VolumeBitmap>& kept = found->second.bitmap;
            kept = handle.volumeBitmap();
            if (kept) {
                reply.number = kept->bytes.size();
                reply.bitmap =
                    VolumeBitmap{kept->startingLcn, kept->bitmapSize, {}, kept->unreadable};
            }
            break;
        }
        case DeviceOp::BitmapBytes: {
            const std::optional<VolumeBitmap>& kept = found->second.bitmap;
            if (!kept) return refused("BitmapBytes refused: no bitmap was asked for");
            // The checks are ordered so nothing can overflow: number is checked against the size
            // first, so size minus number cannot wrap. Example: with 1000 kept bytes, number 900
            // and length 200 are refused because 200 is more than the 100 bytes left.
            if (q.length > kMaxTransferBytes || q.number > kept->bytes.size() ||
                q.length > kept->bytes.size() - q.number)
                return refused("BitmapBytes refused: outside the bitmap");
            const auto from = kept->bytes.begin() + static_cast<std::ptrdiff_t>(q.number);
            reply.bytes.assign(from, from + q.length);
            reply.ok = true;
            break;
        }
        case DeviceOp::LogicalSectorBytes:
            reply.number = handle.logicalSectorBytes();
            break;
        case DeviceOp::Lock:
            reply.ok = handle.lock();
            break;
        case DeviceOp::Truncate:
            reply.ok = handle.truncate(q.number);
            break;
        // Close also erases the kept bitmap with the entry. `handle` must not be used after the
        // erase.
        default:  // Close
            handle.close();
            handles_.erase(found);
            reply.ok = true;
            break;
    }
    return replied(std::move(reply));
}

// The channel id is checked first, so a closed or unknown channel is refused for every S.M.A.R.T.
// op.
DeviceAnswer DeviceServer::onChannel(const DeviceRequest& q) {
    const auto found = channels_.find(q.handle);
    if (found == channels_.end())
        return refused("Device call refused: no open channel " + std::to_string(q.handle));
    DeviceReply reply;
    if (q.op == DeviceOp::CloseSmart) {
        channels_.erase(found);
        return replied(yes(true));
    }
    // The version's result is carried as the reply's yes/no.
    if (q.op == DeviceOp::SmartVersion) return replied(yes(found->second->version()));
    // The reply buffer is zero-filled to the asked length, at most kSmartDataReplyBytes. The
    // transport then writes into it, and whether a command or a data read is sent depends on the
    // op.
    if (q.length > kSmartDataReplyBytes) return refused("S.M.A.R.T. call refused: reply too long");
    reply.bytes.assign(q.length, 0);
    reply.ok = q.op == DeviceOp::SmartCommand ? found->second->sendCommand(q.bytes, reply.bytes)
                                              : found->second->receiveData(q.bytes, reply.bytes);
    reply.number = found->second->bridgePassesNothing() ? 1 : 0;
    return replied(std::move(reply));
}

// OpenNvme is handled before the lookup because it has no channel yet. The other two NVMe ops need
// an open channel number.
DeviceAnswer DeviceServer::onNvme(const DeviceRequest& q) {
    DeviceReply reply;
    if (q.op == DeviceOp::OpenNvme) {
        if (!namesSmartDevice(q.text)) return refused("Open refused: " + q.text + " is no disk");
        if (openCount() >= kMaxOpen) return refused("Open refused: too many open devices");
        NvmeOpenResult result = platform_.openNvme(q.text);
        reply.error = result.error.code;
        if (result.ok()) {
            reply.ok = true;
            reply.handle = nextId();
            nvmeChannels_[reply.handle] = std::move(result.transport);
        }
        return replied(std::move(reply));
    }
    const auto found = nvmeChannels_.find(q.handle);
    if (found == nvmeChannels_.end())
        return refused("Device call refused: no open NVMe channel " + std::to_string(q.handle));
    if (q.op == DeviceOp::CloseNvme) {
        nvmeChannels_.erase(found);
        return replied(yes(true));
    }
    // Only the pages the program reads, and only their sizes.
    const std::optional<NvmeAdminCommand> command = nvmeCommandOf(q.bytes);
    // A block that does not decode, or that carries any opcode other than Identify or Get Log
    // Page, is refused. Any length above kNvmeIdentifyBytes is refused too, so only these reads of
    // bounded size reach the device.
    const bool known = command && (command->opcode == kNvmeAdminIdentify ||
                                   command->opcode == kNvmeAdminGetLogPage);
    if (!known || q.length > kNvmeIdentifyBytes) return refused("NVMe call refused");
    reply.bytes.assign(q.length, 0);
    reply.ok = found->second->adminRead(*command, reply.bytes);
    return replied(std::move(reply));
}

// These calls need no handle. They pass the request's text, identity or number straight to the
// platform and put its answer into the reply.
DeviceAnswer DeviceServer::onSystem(const DeviceRequest& q) {
    DeviceReply reply;
    switch (q.op) {
        case DeviceOp::Drives:
            reply.drives = platform_.drives();
            break;
        case DeviceOp::Identify:
            reply.identity = platform_.identify(q.text);
            break;
        case DeviceOp::DeviceUsers:
            reply.texts = platform_.deviceUsers(q.identity);
            break;
        case DeviceOp::HoldsFile:
            reply.ok = platform_.holdsFile(q.identity, q.text);
            break;
        case DeviceOp::RereadTable: {
            TableReread reread = platform_.rereadPartitionTable(q.identity);
            // The table re-read's outcome is sent as its numeric value in error, with the reason
            // as text.
            reply.error = static_cast<int32_t>(reread.outcome);
            reply.text = std::move(reread.reason);
            break;
        }
        case DeviceOp::VolumeFsName:
            reply.text = platform_.volumeFsName(q.text);
            break;
        case DeviceOp::TotalClusters:
            reply.number = platform_.totalClusters(q.text);
            break;
        case DeviceOp::EnlargeNtfs: {
            NtfsEnlargement done = platform_.enlargeNtfs(q.identity, q.number);
            reply.ok = done.done;
            reply.text = std::move(done.problem);
            break;
        }
        case DeviceOp::ExitWindows:
            reply.ok = platform_.exitWindows(static_cast<uint32_t>(q.number));
            break;
        // The program must be exactly one of the two tool names, with no directory, or the call is
        // refused. StartProgram answers only whether the program started. RunProgram waits and
        // returns the exit status in error and the program's errors in text.
        default: {  // RunProgram, StartProgram
            const std::string tool = rootToolName(q.text);
            if (tool.empty() || tool != q.text)
                return refused("Program refused: " + q.text + " is not the worker's to start");
            if (q.op == DeviceOp::StartProgram) {
                reply.ok = platform_.startProgram(tool, q.args);
                break;
            }
            ProgramOutcome outcome = platform_.runProgram(tool, q.args);
            reply.error = outcome.exitStatus;
            reply.text = std::move(outcome.errors);
            break;
        }
    }
    return replied(std::move(reply));
}

}  // namespace sectorama::worker
