// The surface test's S.M.A.R.T. query of the disk its run started with, for both front ends: the
// diagnostics query with its evaluation and history, keeping the last counts a query reached, as
// the panel's fields do.
#pragma once

#include <functional>

#include "diagnostics/smart_status.h"
#include "surface/surface_run.h"

namespace sectorama {

class QueriedSmart : public SurfaceTestHost {
  public:
    // `shown` (may be empty) gets every status queried, e.g. to print it or put it on the panel.
    QueriedSmart(Platform& platform, Messages& messages, int diskNumber,
                 std::function<void(const SmartStatus&)> shown = {});
    SmartSnapshot querySmart() override;

  private:
    Platform& platform_;
    Messages& messages_;
    int diskNumber_;
    std::function<void(const SmartStatus&)> shown_;
    SmartSnapshot last_;
};

}  // namespace sectorama
