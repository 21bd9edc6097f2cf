// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster map of the create panel as data: one colour per column, which the window draws as
// one vertical line per pixel column, and the scan of the volume bitmap that draws it and counts
// the clusters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "views/rgb.h"

namespace sectorama {

inline constexpr Rgb kUsedColour{0, 0, 255};         // a column of used clusters
inline constexpr Rgb kFreeColour{255, 0, 255};       // a column of free clusters
inline constexpr Rgb kMapBackground{211, 211, 211};  // the map when cleared
// The map's inner width in pixels on the window: the number of map columns W.
inline constexpr uint64_t kMapColumns = 453;

// The map: `width` columns (W); no colours means cleared to the background. `redrawn` counts the
// times the analysis replaced or cleared the columns, so a window can tell a new picture from
// one an analysis left alone.
struct ClusterMap {
    uint64_t width = kMapColumns;
    std::vector<Rgb> columns;
    uint64_t redrawn = 0;
};

// What the program keeps of FSCTL_GET_VOLUME_BITMAP's reply: Buffer holds N = T div 8 + 17
// bytes, the bitmap's first N - 16 bytes and then 16 zero bytes.
struct BitmapRecord {
    int64_t startingLcn = 0;
    int64_t bitmapSize = 0;
    std::vector<uint8_t> Buffer;
};

// N: the bytes of the record for a volume of totalClusters clusters.
uint64_t bitmapBufferBytes(uint64_t totalClusters);

// The record for a volume of totalClusters clusters; nullopt when the bitmap needs more than the
// N - 16 bytes the request offers (where the system's call fails for want of room) or has fewer
// bytes than the cluster count needs.
std::optional<BitmapRecord> bitmapRecord(const VolumeBitmap& bitmap, uint64_t totalClusters);

// True when bit k - 1 of the byte is set (k from 1 to 8).
bool bitIsSet(uint8_t byte, int k);

// A column's colour: each channel used * f + free * (1 - f), rounded half to even.
Rgb blendColor(Rgb used, Rgb free, float f);

// What the scan counts, from the bitmap record of N bytes drawn in W columns of B = N div W bytes.
struct ClusterUsage {
    uint64_t bitmapBytes = 0;         // N, "BMP Buffer Size"
    uint64_t clusters = 0;            // "No. Clusters": the volume's cluster count (not the scan's)
    uint64_t units = 0;               // W, "Units"
    uint64_t bytesPerUnit = 0;        // B, "Bytes per unit"
    uint64_t lastUsedUnit = 0;        // the last column with a used cluster
    uint64_t calculatedClusters = 0;  // N x 8, "Calculated cluster count"
    uint64_t usedClusters = 0;        // the set bits of the W x B bytes scanned
    uint64_t lastFilledCluster = 0;   // L = B x last used unit x 8, "Last filled cluster"
    bool operator==(const ClusterUsage&) const = default;
};

struct BitmapScan {
    ClusterUsage usage;  // every count but `clusters`
    // Clusters from 0 through the last used one of the whole bitmap (last used + 1), so that a
    // truncated image holds every used cluster; 0 when none is used.
    uint64_t usedClustersEnd = 0;
};

// Draws the map (W = map.width columns of B = N div W bytes; the bytes after them are not
// scanned) and counts. With B = 0 every column is drawn free and L is 0.
BitmapScan scanBitmap(const BitmapRecord& record, ClusterMap& map);

}  // namespace sectorama
