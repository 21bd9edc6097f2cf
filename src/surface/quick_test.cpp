// SPDX-License-Identifier: GPL-3.0-or-later
// The quick test reads pieces at both ends of the disk; it writes nothing and has no remainder,
// so it is a loop of its own rather than a configuration of the transfer engine.
#include <string>

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "surface/surface_run.h"
#include "transfer/aligned_buffer.h"
#include "transfer/transfer_engine.h"
#include "views/off_thread.h"

namespace sectorama {

namespace {

constexpr int64_t kPieceBytes = kQuickPieceSectors * kSectorBytes;  // 65,536

// Reads one piece; false when fewer bytes arrived than it holds. A piece outside the disk is not
// read and is no error.
// The buffer is aligned so that the read goes straight to the device where it takes direct reads:
// through the page cache, a failed page would take its readable neighbours with it.
bool readPiece(DeviceHandle& disk, const QuickPiece& piece, const AlignedBuffer& buffer) {
    if (piece.sectors == 0) return true;
    const auto bytes = static_cast<std::size_t>(piece.sectors * kSectorBytes);
    if (!disk.seek(static_cast<uint64_t>(piece.firstSector * kSectorBytes))) return false;
    return disk.read(buffer.bytes().first(bytes)) == bytes;
}

}  // namespace

QuickTestResult quickTest(Platform& platform, Messages& messages, OperationView& view,
                          SurfaceTestHost& host, const std::string& diskNumber,
                          int64_t diskSectors) {
    QuickTestResult result;
    view.setProgress(0);
    view.setRunning(true);
    view.status("Trying to open source drive ... ");
    host.quickTestStarted();
    const std::string path = diskPath(diskNumber);
    OpenResult opened = openDevice(platform, path, OpenMode::modeRead);
    if (!opened.ok()) {
        messages.show(openFailureText(opened, kErrorOpeningDrive), MsgIcon::Error);
        view.setRunning(false);
        result.end = RunEnd::CloseWindow;
        return result;
    }
    DeviceHandle& disk = *opened.handle;
    view.log("Opened_Disk_Handle for Drive " + path + " = Success ...");
    view.log("Starting read-only test (Quick) ... ");
    view.setProgressMax(kQuickPasses);
    view.pump();
    view.status("Verifying disk ... ");

    const AlignedBuffer buffer(static_cast<std::size_t>(kPieceBytes));
    OffThreadWorker reader;
    int64_t i = 1;
    for (; i <= kQuickPasses; ++i) {
        if (view.abortRequested()) {
            i = kQuickPasses;
            result.aborted = true;
        }
        view.pump();
        if (i > view.progress()) view.setProgress(i);
        // The positions follow the passes made, not i, which an abort moves to the end.
        const QuickPass pass = quickPass(diskSectors, result.passesDone);
        // Off the window's thread: a read of a failing sector can hang for a minute, and the
        // window must keep painting and take Abort meanwhile (seen at the next pass, as before).
        // A pass past the ends of a small disk reads nothing and is not handed over.
        if (pass.head.sectors + pass.tail.sectors > 0) {
            result.piecesNotRead += reader.run(view, [&] {
                return int64_t{!readPiece(disk, pass.head, buffer)} +
                       int64_t{!readPiece(disk, pass.tail, buffer)};
            });
        }
        ++result.passesDone;
    }
    result.countAfterLoop = i;
    view.log("count = " + std::to_string(i));
    view.log("Closing file request sent ... ");
    disk.close();
    // The pieces are 128 sectors, but the line has always named 64.
    view.log("Blocks not read:" + std::to_string(result.piecesNotRead) + " (64 sectors/block)");
    view.setRunning(false);
    view.status("Ready.");
    if (result.piecesNotRead > 0) messages.show(kReadErrorsBox, MsgIcon::Error);
    return result;
}

}  // namespace sectorama
