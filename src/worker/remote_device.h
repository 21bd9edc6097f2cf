// SPDX-License-Identifier: GPL-3.0-or-later
// The window's ends of what the worker keeps open for it: a device handle and a S.M.A.R.T.
// channel whose every call is a request on the worker's number for it. A worker that went away
// takes them along: their calls then fail as a vanished device's do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/device_handle.h"
#include "platform/nvme_transport.h"
#include "platform/smart_transport.h"
#include "worker/device_calls.h"
#include "worker/device_server.h"
#include "worker/worker_connection.h"

namespace sectorama::worker {

// Asks the worker one device call: its reply, or why there is none. With `generation`, only the
// worker of that generation is asked (a handle's number means nothing to another).
DeviceAnswer askWorker(WorkerConnection& connection, const DeviceRequest& request,
                       std::optional<uint64_t> generation = std::nullopt);

// What one thing the worker keeps open for the window (a handle, a channel) shares: its number
// on the worker that opened it, and that worker.
class RemoteObject {
  public:
    RemoteObject(std::shared_ptr<WorkerConnection> connection, uint32_t id)
        : connection_(std::move(connection)), generation_(connection_->generation()), id_(id) {}

  protected:
    // The call's reply; nullopt when it was refused or the worker is gone.
    std::optional<DeviceReply> ask(DeviceRequest request);
    // Tells the worker once that the object is no longer needed.
    void release(DeviceOp closing);
    bool released() const { return released_; }

  private:
    std::shared_ptr<WorkerConnection> connection_;
    uint64_t generation_;
    uint32_t id_;
    bool released_ = false;
};

class RemoteHandle final : public DeviceHandle, private RemoteObject {
  public:
    using RemoteObject::RemoteObject;
    ~RemoteHandle() override { close(); }

    std::size_t read(std::span<uint8_t> buf) override;
    std::size_t write(std::span<const uint8_t> buf) override;
    bool seek(uint64_t byteOffset) override;
    bool flush() override;
    uint32_t logicalSectorBytes() override;
    std::optional<uint64_t> size() override;
    bool lock() override;
    std::optional<DiskGeometry> geometry() override;
    std::optional<VolumeBitmap> volumeBitmap() override;
    bool truncate(uint64_t byteLength) override;
    void close() override { release(DeviceOp::Close); }
    bool isOpen() const override { return !released(); }
    // The worker hands out devices alone.
    HandleKind kind() const override { return HandleKind::BlockDevice; }

  private:
    bool yes(DeviceOp op, uint64_t number = 0);
    std::optional<uint32_t> sectorBytes_;
};

class RemoteSmart final : public SmartTransport, private RemoteObject {
  public:
    using RemoteObject::RemoteObject;
    ~RemoteSmart() override { release(DeviceOp::CloseSmart); }

    bool version() override;
    bool sendCommand(std::span<const uint8_t> commandBlock, std::span<uint8_t> reply) override;
    bool receiveData(std::span<const uint8_t> commandBlock, std::span<uint8_t> reply) override;

    bool bridgePassesNothing() const override { return bridgePassesNothing_; }

  private:
    bool command(DeviceOp op, std::span<const uint8_t> commandBlock, std::span<uint8_t> reply);
    bool bridgePassesNothing_ = false;
};

class RemoteNvme final : public NvmeTransport, private RemoteObject {
  public:
    using RemoteObject::RemoteObject;
    ~RemoteNvme() override { release(DeviceOp::CloseNvme); }

    bool adminRead(const NvmeAdminCommand& command, std::span<uint8_t> data) override;
};

}  // namespace sectorama::worker
