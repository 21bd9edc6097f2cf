// The hidden fields of the main window: the AnalysisRecord and the other texts that the panels
// and the operation windows pass to each other. Plain decimal texts, as the fields hold them.
#pragma once

#include <string>

namespace sectorama {

// Which of the main window's panels is visible; the decoders write the fields of that panel.
enum class Panel { None, Home, Create, Restore, DiskCopy, Mount, Diagnostics };

struct MainState {
    // AnalysisRecord.
    std::string Text1;       // "BMP Buffer Size"
    std::string Text6;       // "No. Clusters"
    std::string Text2;       // "Units"
    std::string Text3;       // "Bytes per unit"
    std::string Text4;       // "Last used unit"
    std::string Text5;       // "Calculated cluster count"
    std::string Text8;       // "Used clusters"
    std::string Text7;       // "Last filled cluster"
    std::string txtImCompl;  // "Sect2Image complete"
    std::string txtImCutt;   // "Sect2Image cutt-off"
    // Clusters from 0 through the last used one of the whole bitmap (last used + 1), so that a
    // truncated image holds every used cluster; empty when the last analysis could not tell.
    std::string usedClustersEnd;
    // Other hidden fields.
    std::string txtOEM;
    std::string txtWhatIsIt;
    std::string DestSize;
    std::string filesize;
    std::string textini;
    std::string lblRAWreals;
    std::string lblRAWpends;
    // Disk2Disk's "y" after its first run; kept here because it outlives that window.
    std::string diskcopied;
};

}  // namespace sectorama
