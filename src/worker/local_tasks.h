// SPDX-License-Identifier: GPL-3.0-or-later
// The runs in this process, straight on the core.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "worker/tasks.h"

namespace sectorama {

class LocalTasks final : public Tasks {
  public:
    // `platform` is not owned and outlives this.
    explicit LocalTasks(Platform& platform) : platform_(platform) {}
    // Owns the platform (the worker's, made from its Hello).
    explicit LocalTasks(std::unique_ptr<Platform> platform)
        : owned_(std::move(platform)), platform_(*owned_) {}

    OperationRun createImage(Messages& messages, OperationView& view, const ImageCreationPlan& plan,
                             const MapRequest& map,
                             const std::function<bool()>& bootSectorCopyAfterBlocks = {}) override;
    OperationRun restoreImage(Messages& messages, OperationView& view,
                              const RestorePlan& plan) override;
    OperationRun copyDisk(Messages& messages, OperationView& view, const CopyPlan& plan,
                          const MapRequest& map) override;
    SurfaceRun surfaceFullTest(Messages& messages, OperationView& view,
                               const SurfaceTestSettings& settings, int64_t diskSectors) override;

  private:
    std::unique_ptr<Platform> owned_;
    Platform& platform_;
};

}  // namespace sectorama
