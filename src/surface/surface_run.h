// SPDX-License-Identifier: GPL-3.0-or-later
// A click of "&Run Tests": the S.M.A.R.T. query before, the quick or the full test, the query
// after, and what the drive's reallocated and pending counts did meanwhile. Both front ends call
// runSurfaceTest; what differs between them is the SurfaceTestHost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/platform.h"
#include "surface/surface_test_plan.h"
#include "transfer/operation_run.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

// What the query before or after a test left: the drive's counts (the whole raw values) and the
// disk's total sectors, as the diagnostics panel then shows them.
struct SmartSnapshot {
    uint64_t reallocated = 0;
    uint64_t pending = 0;
    int64_t totalSectors = 0;
};

// The run's surroundings: the window that shows the query and stays on top, or a terminal.
class SurfaceTestHost {
  public:
    virtual ~SurfaceTestHost() = default;
    // Queries the disk as the panel's ">" button does and returns what the panel then holds (a
    // query that did not reach the counts leaves the earlier ones).
    virtual SmartSnapshot querySmart() = 0;
    // The quick test has begun (the main window says so in its message field).
    virtual void quickTestStarted() {}
    // Before a box about the counts: the test window stops staying on top, so the box is seen.
    virtual void stopStayingOnTop() {}
};

inline constexpr const char* kQuickTestMessage =
    "Sectorama is performing a Quick integrity test ...";
// The run's last line after an Abort: the bar stands full and the status says "Ready." as after
// a whole run.
inline constexpr const char* kTestAborted = "The test was aborted before its end.";
inline constexpr const char* kCannotReadDisk =
    " Sectorama can not read the disk!      \r\n Restart Sectorama and try again ...   ";

struct QuickTestResult {
    RunEnd end = RunEnd::Ready;  // CloseWindow: the disk could not be opened
    int64_t countAfterLoop = 0;  // as logged by "count = "
    int64_t passesDone = 0;
    int64_t piecesNotRead = 0;
    bool aborted = false;
};

struct SurfaceRun {
    RunEnd end = RunEnd::Ready;
    std::optional<QuickTestResult> quick;  // when the quick test ran
    std::optional<TransferResult> full;    // when the full test ran its blocks
    bool failed = false;  // could not start: a block size refused, a disk not opened or refused
    uint64_t reallocatedDuringTest = 0;
    uint64_t pendingDuringTest = 0;
    // The full test: the files and folders on the sectors it could not read, per FAT or NTFS
    // volume of the disk; empty when every sector was read or the test was aborted.
    std::vector<VolumeDamage> damage;
    // Abort ended the quick or the full test early.
    bool aborted() const;
    // Every piece read (and in read/write mode written) and the test not aborted.
    bool clean() const;
};

// The quick test of a disk of `diskSectors` sectors, from "Trying to open ..." to its error box.
QuickTestResult quickTest(Platform& platform, Messages& messages, OperationView& view,
                          SurfaceTestHost& host, const std::string& diskNumber,
                          int64_t diskSectors);

// The full test over `diskSectors` sectors on the transfer engine, from "Trying to open ..." to
// its error boxes.
SurfaceRun fullTest(Platform& platform, Messages& messages, OperationView& view,
                    const SurfaceTestSettings& settings, int64_t diskSectors);

// Where the full test of `diskSectors` sectors runs, when not here with fullTest (the window
// sends it to the worker).
using FullTestRunner =
    std::function<SurfaceRun(const SurfaceTestSettings& settings, int64_t diskSectors)>;

// The whole run. Handles are opened and closed inside; an aborted run logs kTestAborted after the
// query that follows it, and the abort field is emptied at the end (an open failure or an
// unreadable first block ends the run at once, with end = CloseWindow).
SurfaceRun runSurfaceTest(Platform& platform, Messages& messages, OperationView& view,
                          SurfaceTestHost& host, const SurfaceTestSettings& settings,
                          const FullTestRunner& full = {});

}  // namespace sectorama
