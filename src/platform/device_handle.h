// SPDX-License-Identifier: GPL-3.0-or-later
// An open device or file with a current position. Failures are reported as short counts or false,
// never as exceptions, exactly as the callers of ReadFile/WriteFile expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/types.h"

namespace sectorama {

// What an open handle reached, judged on the open descriptor (never on a name that could have
// changed between a check and the open).
enum class HandleKind { RegularFile, BlockDevice, CharacterDevice, Other };

class DeviceHandle {
  public:
    virtual ~DeviceHandle() = default;
    DeviceHandle() = default;
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    // Reads up to buf.size() bytes from the current position and advances it by the count.
    // Returns the number of bytes that arrived: short at an unreadable sector or at the end,
    // 0 on failure or on a handle opened without read access.
    virtual std::size_t read(std::span<uint8_t> buf) = 0;
    // Writes at the current position; returns the number of bytes written (short on failure).
    virtual std::size_t write(std::span<const uint8_t> buf) = 0;
    // Moves the position to byteOffset from the start.
    virtual bool seek(uint64_t byteOffset) = 0;
    // True when seek() only sets where the next transfer lands and cannot fail on an open handle,
    // so that one transfer over many blocks reaches the same places as one per block.
    virtual bool seekOnlySetsPosition() const { return false; }
    // Hands written data to the device.
    virtual bool flush() = 0;
    // The smallest piece the device transfers on its own (its logical sector, a power of two of at
    // least 512 bytes): what a failed read is split into to find exactly which sectors fail.
    virtual uint32_t logicalSectorBytes() { return 512; }
    // Size in bytes of the file, volume or disk.
    virtual std::optional<uint64_t> size() = 0;
    // One exclusive-lock attempt (FSCTL_LOCK_VOLUME); the lock lasts until close.
    virtual bool lock() = 0;
    // IOCTL_DISK_GET_DRIVE_GEOMETRY; nullopt when the handle is not a disk.
    virtual std::optional<DiskGeometry> geometry() = 0;
    // FSCTL_GET_VOLUME_BITMAP from cluster 0; nullopt when the handle is not a volume with a
    // recognised file system or its structures cannot be read.
    virtual std::optional<VolumeBitmap> volumeBitmap() = 0;
    // Cuts a regular file to byteLength; false on devices.
    virtual bool truncate(uint64_t byteLength) = 0;
    // Releases the handle and any lock; closing twice is harmless.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // What was opened. Devices (a volume, a disk) are block devices whatever carries them; every
    // handle says, so that a wrapper cannot silently pass a file off as a device.
    virtual HandleKind kind() const = 0;
};

using HandlePtr = std::unique_ptr<DeviceHandle>;

// Closes what a handle field holds and empties it; an empty field is left alone.
inline void closeField(HandlePtr& field) {
    if (field) field->close();
    field.reset();
}

// The result of an open: a handle, or the error that refused it. `problem` says in words why an
// open was refused when the system's error code would not (a device that is no longer the one
// chosen, an image that is no regular file); empty otherwise.
struct OpenResult {
    HandlePtr handle;
    OsError error;
    std::string problem = {};
    bool ok() const { return handle != nullptr; }
};

}  // namespace sectorama
