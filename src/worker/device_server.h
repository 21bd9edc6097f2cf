// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's side of the window's device queries: each request is a call on the worker's
// platform, or on a handle or S.M.A.R.T. channel it opened for this connection and keeps by
// number. Only devices are opened (a volume, a disk): never a file, whatever the window sends.
// Everything still open is closed when the connection ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "worker/device_calls.h"

namespace sectorama::worker {

// A reply, or why the request was refused (sent as an Error).
struct DeviceAnswer {
    std::optional<DeviceReply> reply;
    std::string refusal;
};

class DeviceServer {
  public:
    // `platform` is not owned and outlives this.
    explicit DeviceServer(Platform& platform) : platform_(platform) {}
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    DeviceAnswer serve(const DeviceRequest& request);
    // Handles and channels open now.
    size_t openCount() const { return handles_.size() + channels_.size() + nvmeChannels_.size(); }

  private:
    struct Open {
        HandlePtr handle;
        // The last VolumeBitmap's answer, for the BitmapBytes after it.
        std::optional<VolumeBitmap> bitmap;
    };
    DeviceAnswer opened(OpenResult result);
    DeviceAnswer onHandle(const DeviceRequest& request);
    DeviceAnswer onChannel(const DeviceRequest& request);
    DeviceAnswer onSystem(const DeviceRequest& request);
    DeviceAnswer onNvme(const DeviceRequest& request);
    uint32_t nextId() { return ++lastId_; }

    Platform& platform_;
    std::map<uint32_t, Open> handles_;
    std::map<uint32_t, std::unique_ptr<SmartTransport>> channels_;
    std::map<uint32_t, std::unique_ptr<NvmeTransport>> nvmeChannels_;
    uint32_t lastId_ = 0;
};

}  // namespace sectorama::worker
