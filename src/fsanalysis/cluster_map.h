// The cluster map of the create panel as data: one colour per column, which the window draws as
// one vertical line per pixel column, and the scan that fills it with the AnalysisRecord.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fsanalysis/boot_sector_decoders.h"
#include "platform/types.h"
#include "shell/main_state.h"

namespace sectorama {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kUsedColour{0, 0, 255};         // picUsed
inline constexpr Rgb kFreeColour{255, 0, 255};       // picFree
inline constexpr Rgb kMapBackground{211, 211, 211};  // picImage when cleared
// picImage's inner width in pixels, the number of map columns W in the window.
inline constexpr uint64_t kMapColumns = 453;

// picImage: `width` columns (W); no colours means cleared to the background. `redrawn` counts the
// times the analysis replaced or cleared the columns, so a window can tell a new picture from
// one an analysis left alone.
struct ClusterMap {
    uint64_t width = kMapColumns;
    std::vector<Rgb> columns;
    uint64_t redrawn = 0;
};

// What the create panel shows of an analysis, besides the AnalysisRecord in MainState. A thin
// window handler copies these into its controls (and the options' checked state back before a
// call, since the analysis only sets it for a diskette).
struct CreatePanelView {
    ClusterMap picImage;
    std::string Text9;  // the remark
    std::string FSlbl;  // "FAT", "FAT32" or "NTFS"
    ImageOptionCaptions captions;
    bool Option1Checked = false;
    bool Option2Checked = true;  // checked when the program starts
};

// What the program keeps of FSCTL_GET_VOLUME_BITMAP's reply: Buffer holds N = T div 8 + 17
// bytes, the bitmap's first N - 16 bytes and then 16 zero bytes.
struct BitmapRecord {
    int64_t startingLcn = 0;
    int64_t bitmapSize = 0;
    std::vector<uint8_t> Buffer;
};

// The record for a volume of totalClusters clusters; nullopt when the bitmap needs more than the
// N - 16 bytes the request offers (where the system's call fails for want of room) or has fewer
// bytes than the cluster count needs.
std::optional<BitmapRecord> bitmapRecord(const VolumeBitmap& bitmap, uint64_t totalClusters);

// True when bit k - 1 of the byte is set (k from 1 to 8).
bool bitIsSet(uint8_t byte, int k);

// A column's colour: each channel used * f + free * (1 - f), rounded half to even.
Rgb blendColor(Rgb used, Rgb free, float f);

// Draws the map (W = map.width columns of B = N div W bytes; the bytes after them are not
// scanned), writes Text1 to Text5, Text7, Text8 and usedClustersEnd (from the whole Buffer), and
// empties Text9. With B = 0 every column is drawn free and L is 0.
void scanBitmap(const BitmapRecord& record, MainState& state, CreatePanelView& panel);

}  // namespace sectorama
