#include "fsanalysis/image_file_system.h"

#include <string_view>

namespace sectorama {

std::string imageFileSystem(BootSector sector, DecoderOutputs& out) {
    out.details.clear();
    if (std::string_view(reinterpret_cast<const char*>(sector.data()) + 3, 8) == "NTFS    ") {
        decodeNtfs(sector, out);
        return "NTFS";
    }
    decodeFat(sector, out);
    // The comparisons are exact: a type field in other case or spacing is no FAT.
    if (out.state.txtWhatIsIt == "FAT12   " || out.state.txtWhatIsIt == "FAT16   ")
        return out.state.txtWhatIsIt.substr(0, 5);
    out.details.clear();
    decodeFat32(sector, out);
    if (out.state.txtWhatIsIt == "FAT32   ") return "FAT32";
    return {};
}

}  // namespace sectorama
