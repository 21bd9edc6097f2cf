#include "fsanalysis/cluster_analysis.h"

#include <array>

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "device/open_modes.h"
#include "fsanalysis/value_formats.h"

namespace sectorama {

namespace {

void showError(Messages& messages, const char* text) {
    messages.show(text, MsgIcon::Error);
}

void analyseDiskette(AnalysisOutputs& out) {
    out.state.txtImCompl = kDisketteSectors;
    out.state.txtImCutt = kDisketteSectors;
    out.panel.Option1Checked = true;
    out.panel.Option2Checked = false;
    out.panel.captions = {kDisketteComplete, kDisketteTruncated};
    out.panel.picImage.columns.clear();
    ++out.panel.picImage.redrawn;
}

// Steps 1-3: bitmap, scan, cluster count. On failure the map and the AnalysisRecord keep the
// previous analysis; only the used-cluster end is forgotten, so that a truncated count made
// now never relies on another volume's use.
bool readAndScanBitmap(Platform& platform, Messages& messages, std::string_view drive,
                       AnalysisOutputs& out) {
    OpenResult opened = openDevice(platform, volumePath(drive), OpenMode::modeRead);
    if (!opened.ok()) {
        out.state.usedClustersEnd.clear();
        showError(messages, kErrorOpeningDrive);
        return false;
    }
    const uint64_t totalClusters = platform.totalClusters(drive);
    const auto bitmap = opened.handle->volumeBitmap();
    opened.handle->close();
    const auto record = bitmap ? bitmapRecord(*bitmap, totalClusters) : std::nullopt;
    if (!record) {
        out.state.usedClustersEnd.clear();
        showError(messages, kErrorReadingDriveInformation);
        return false;
    }
    scanBitmap(*record, out.state, out.panel);
    out.state.Text6 = std::to_string(platform.totalClusters(drive));
    return true;
}

// Step 4: the boot sector, read on a fresh open and decoded for the create panel.
bool readAndDecodeBootSector(Platform& platform, Messages& messages, std::string_view drive,
                             AnalysisOutputs& out) {
    OpenResult opened = openDevice(platform, volumePath(drive), OpenMode::modeRead);
    if (!opened.ok()) {
        showError(messages, kErrorOpeningDrive);
        return false;
    }
    std::array<uint8_t, kBootSectorBytes> sector{};
    const std::size_t got = opened.handle->read(sector);
    opened.handle->close();
    if (got < sector.size()) {
        showError(messages, kErrorReadingDrive);
        out.details.clear();
        return false;
    }
    DecoderOutputs decoded{Panel::Create, out.state, out.details, out.decimalPoint};
    if (auto captions = decodeBootSector(platform, drive, sector, decoded))
        out.panel.captions = *captions;
    return true;
}

// Steps 5 and 6: the remark from L and the used count, then the label and the long remark.
void writeRemarkAndLabel(Platform& platform, std::string_view drive, AnalysisOutputs& out) {
    const uint64_t lastFilled = fieldCount(out.state.Text7);
    out.panel.Text9 = lastFilled > fieldCount(out.state.Text8) ? kRemarkFragmented : kRemarkNone;
    const FsKind* kind = fsKindOf(volumeFsName(platform, drive));
    if (kind == nullptr) return;
    out.panel.FSlbl = kind->shown;
    if (out.panel.Text9 != kRemarkFragmented) return;
    // NTFS: the long remark only when L lies in the upper half of the volume.
    const bool halfVolumeRule = std::string_view(kind->shown) == "NTFS";
    const bool upperHalf =
        2 * static_cast<unsigned __int128>(lastFilled) > fieldCount(out.state.Text6);
    out.panel.Text9 = (!halfVolumeRule || upperHalf) ? kRemarkDefragment : kRemarkNone;
}

}  // namespace

bool analyseVolume(Platform& platform, Messages& messages, std::string_view drive,
                   AnalysisOutputs& out) {
    if (drive == "a:" || drive == "A:") {
        analyseDiskette(out);
        return true;
    }
    bool ok = readAndScanBitmap(platform, messages, drive, out);
    ok = readAndDecodeBootSector(platform, messages, drive, out) && ok;
    writeRemarkAndLabel(platform, drive, out);
    return ok;
}

}  // namespace sectorama
