// SPDX-License-Identifier: GPL-3.0-or-later
// The surface test's S.M.A.R.T. query of the disk its run started with, for both front ends: the
// diagnostics query with its evaluation and history, keeping the last counts a query reached, as
// the panel's fields do.
#pragma once

#include <functional>

#include "diagnostics/smart_queries.h"
#include "surface/surface_run.h"

namespace sectorama {

class QueriedSmart : public SurfaceTestHost {
  public:
    // `queries` (not owned, outlives this) asks the disk, off the caller's thread; `shown` (may
    // be empty) gets every status queried, e.g. to print it or put it on the panel.
    QueriedSmart(SmartQueries& queries, int diskNumber,
                 std::function<void(const SmartStatus&)> shown = {});
    SmartSnapshot querySmart() override;

  private:
    SmartQueries& queries_;
    int diskNumber_;
    std::function<void(const SmartStatus&)> shown_;
    SmartSnapshot last_;
};

}  // namespace sectorama
