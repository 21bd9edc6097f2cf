// SPDX-License-Identifier: GPL-3.0-or-later
// The window's device queries carried to the worker: one request names a call on the worker's
// platform (or on a handle or S.M.A.R.T. channel the worker keeps open for this connection) and
// one reply answers it. The fields a call does not use stay at their zero values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/nvme_transport.h"
#include "platform/types.h"
#include "worker/wire.h"

namespace sectorama::worker {

// The most one Read, Write or BitmapBytes carries: well inside a frame with its other fields.
inline constexpr uint32_t kMaxTransferBytes = 512 * 1024;

enum class DeviceOp : uint8_t {
    Drives,
    Identify,            // text: a path
    Open,                // text: a device path; open
    OpenIdentified,      // identity; open
    Read,                // handle; number: bytes
    Write,               // handle; bytes
    Seek,                // handle; number: the byte offset
    Flush,               // handle
    Size,                // handle
    Geometry,            // handle
    VolumeBitmap,        // handle: the bitmap's header, its bytes kept for BitmapBytes
    BitmapBytes,         // handle; number: offset; length: bytes
    LogicalSectorBytes,  // handle
    Lock,                // handle
    Truncate,            // handle; number: the length
    Close,               // handle
    DeviceUsers,         // identity
    HoldsFile,           // identity; text: a file path
    RereadTable,         // identity
    VolumeFsName,        // text: a drive
    TotalClusters,       // text: a drive
    OpenSmart,           // text: a disk path; open
    SmartVersion,        // handle: a channel
    // The reply's number is 1 once the channel's USB bridge turned out to pass no command.
    SmartCommand,  // handle; bytes: the command block; length: the reply's size
    SmartData,     // handle; bytes: the command block; length: the reply's size
    CloseSmart,    // handle
    EnlargeNtfs,   // identity; number: the size in bytes
    ExitWindows,   // number: the flags
    RunProgram,    // text: the program; args
    StartProgram,  // text: the program; args
    OpenNvme,      // text: a disk path
    NvmeAdmin,     // handle: an NVMe channel; bytes: the command; length: the data's size
    CloseNvme,     // handle
};

struct DeviceRequest {
    DeviceOp op = DeviceOp::Drives;
    uint32_t handle = 0;
    std::string text;
    std::vector<std::string> args;
    DeviceIdentity identity;
    OpenRequest open;
    uint64_t number = 0;
    uint32_t length = 0;
    std::vector<uint8_t> bytes;
};

struct DeviceReply {
    bool ok = false;      // the call's yes/no (open, seek, flush, lock, ...)
    int32_t error = 0;    // an open's or a program's errno; a table re-read's outcome
    std::string text;     // an open's problem, a file-system name, a program's errors
    uint32_t handle = 0;  // what an open gave
    uint64_t number = 0;  // a count, a size, an exit status
    std::optional<uint64_t> size;
    std::vector<uint8_t> bytes;
    std::vector<std::string> texts;  // a device's users
    std::vector<DriveEntry> drives;
    std::optional<DeviceIdentity> identity;
    std::optional<DiskGeometry> geometry;
    // The header alone, its byte count in `number`: the bytes come by BitmapBytes, as a volume's
    // bitmap may be larger than a frame.
    std::optional<VolumeBitmap> bitmap;
};

// A request for `op` with its handle and text; the rest at zero.
DeviceRequest deviceCall(DeviceOp op, uint32_t handle = 0, std::string text = {});

// An NVMe admin command as NvmeAdmin's bytes: opcode, three zeros, then nsid, cdw10 and cdw11
// little-endian; nullopt for bytes that are no command.
std::vector<uint8_t> nvmeCommandBytes(const NvmeAdminCommand& command);
std::optional<NvmeAdminCommand> nvmeCommandOf(std::span<const uint8_t> bytes);

std::vector<uint8_t> encodeDeviceRequest(const DeviceRequest& request);
Decoded<DeviceRequest> decodeDeviceRequest(std::span<const uint8_t> payload);
std::vector<uint8_t> encodeDeviceReply(const DeviceReply& reply);
Decoded<DeviceReply> decodeDeviceReply(std::span<const uint8_t> payload);

}  // namespace sectorama::worker

namespace sectorama::worker {

// The programs the worker starts for the window, by their names alone: the virtual-disk tool and
// the disk check. Nothing else runs as root on the window's word. "" for any other program.
std::string rootToolName(const std::string& program);

}  // namespace sectorama::worker
