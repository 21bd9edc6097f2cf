// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/surface_run.h"

#include <string>

namespace sectorama {

// True when either the quick or the full result records an abort.
bool SurfaceRun::aborted() const {
    return (quick && quick->aborted) || (full && full->aborted);
}

// A failed, window-closing or aborted run is never clean, and neither is a run with no result;
// otherwise the quick test needs every piece read, the full test its own verdict.
bool SurfaceRun::clean() const {
    if (failed || end == RunEnd::CloseWindow || aborted()) return false;
    if (quick) return quick->piecesNotRead == 0;
    if (full) return full->clean();
    return false;
}

namespace {

// What the two queries' counts say about the test, in the log and in a box each.
void reportCounts(OperationView& view, Messages& messages, SurfaceTestHost& host,
                  const SmartSnapshot& before, const SmartSnapshot& after, SurfaceRun& run) {
    // Only rises are reported: 3 reallocated before and 5 after gives 2 in the log and the box; a
    // fall reports nothing.
    if (after.reallocated > before.reallocated) {
        run.reallocatedDuringTest = after.reallocated - before.reallocated;
        const std::string n = std::to_string(run.reallocatedDuringTest);
        host.stopStayingOnTop();
        view.log(n + " sector have been reallocated and added to spare pool ... ");
        messages.show(n + " BAD sectors were reallocated\r\nand replaced.", MsgIcon::Information);
    }
    if (after.pending > before.pending) {
        run.pendingDuringTest = after.pending - before.pending;
        const std::string n = std::to_string(run.pendingDuringTest);
        host.stopStayingOnTop();
        view.log(n + " sector(s) pending for reallocation! ");
        messages.show(
            n + " sector(s) pending for reallocation!\r\nPlease run a full read/write test.",
            MsgIcon::Warning);
    }
}

}  // namespace

SurfaceRun runSurfaceTest(Platform& platform, Messages& messages, OperationView& view,
                          SurfaceTestHost& host, const SurfaceTestSettings& settings,
                          const FullTestRunner& full) {
    SurfaceRun run;
    const bool isFull = settings.kind == SurfaceTestKind::Full;
    // Only full tests carry a block size; one outside 1 to kMaxTestBlockSectors is refused before
    // the disk is queried.
    if (isFull && (settings.blockSectors < 1 || settings.blockSectors > kMaxTestBlockSectors)) {
        messages.show(kBlockSizeRefused, MsgIcon::Warning);
        run.failed = true;
        return run;
    }
    // The first query both gives the counts to compare against and sizes the test with its total
    // sector count.
    const SmartSnapshot before = host.querySmart();
    if (isFull) {
        run = full ? full(settings, before.totalSectors)
                   : fullTest(platform, messages, view, settings, before.totalSectors);
    } else {
        run.quick =
            quickTest(platform, messages, view, host, settings.diskNumber, before.totalSectors);
        // A quick test that closes its window is the quick test's only failure.
        run.end = run.quick->end;
        run.failed = run.end == RunEnd::CloseWindow;
    }
    // A test that never read the disk has nothing to compare.
    if (run.end == RunEnd::CloseWindow) return run;
    // A full test that failed before it had a result (its writing side refused) skips the second
    // query, but the abort request is still cleared.
    if (run.failed && !run.full) {
        view.clearAbort();
        return run;
    }
    // The second query runs only after a test that read the disk, and its counts are compared with
    // the first.
    const SmartSnapshot after = host.querySmart();
    reportCounts(view, messages, host, before, after, run);
    if (run.aborted()) view.log(kTestAborted);
    view.clearAbort();
    return run;
}

}  // namespace sectorama
