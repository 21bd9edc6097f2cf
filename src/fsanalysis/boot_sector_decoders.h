// Boot-sector decoders for FAT12/16, FAT32 and NTFS: the rows of the details window, the sector
// counts of a complete and a truncated image with the captions of the two image options, and the
// hidden fields the restore and mount panels read. They take any 512 bytes without complaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fsanalysis/fs_details.h"
#include "platform/platform.h"
#include "shell/main_state.h"

namespace sectorama {

inline constexpr std::size_t kBootSectorBytes = 512;
using BootSector = std::span<const uint8_t, kBootSectorBytes>;

// The captions of the create panel's image options.
struct ImageOptionCaptions {
    std::string Option1;  // "Image Complete partition - ..." or the diskette caption
    std::string Option2;  // "Create truncated image - ... (estimated)" or the diskette caption
};

// Where a decoder writes. Only the fields of the `shown` panel are touched: Create ->
// txtImCompl, txtImCutt (and the captions returned); Mount -> txtOEM, txtWhatIsIt; Restore ->
// txtOEM, txtWhatIsIt, DestSize. Rows are appended to `details`, which the caller clears.
struct DecoderOutputs {
    Panel shown;
    MainState& state;
    DetailRows& details;
    std::string decimalPoint = ".";  // the user's, for the captions and a fractional count
};

// Each returns the two option captions when the create panel is shown, else nullopt.
// The counts they write (txtImCompl, txtImCutt, DestSize) are whole 512-byte sectors, whatever
// the volume's own sector size; the details rows show the fields as they stand. The truncated
// count reaches through MainState::usedClustersEnd; when that is empty (nothing is known about
// the volume's use) or the cluster size byte means nothing, it equals the complete count.
std::optional<ImageOptionCaptions> decodeFat(BootSector sector, DecoderOutputs& out);
std::optional<ImageOptionCaptions> decodeFat32(BootSector sector, DecoderOutputs& out);
std::optional<ImageOptionCaptions> decodeNtfs(BootSector sector, DecoderOutputs& out);

// The file-system name the system reports for "c:", upper-cased; empty when it cannot be asked.
std::string volumeFsName(Platform& platform, std::string_view drive);

// A file-system kind the program decodes, by the upper-cased name the system reports.
struct FsKind {
    const char* fsName;  // "FAT12", "FAT16", "FAT", "FAT32" or "NTFS"
    const char* shown;   // the panels' label: "FAT" (FAT12, FAT16 and FAT alike), "FAT32", "NTFS"
    std::optional<ImageOptionCaptions> (*decode)(BootSector, DecoderOutputs&);
};

// The kind of a reported name; nullptr for any other name (a CD's, or none).
const FsKind* fsKindOf(std::string_view fsName);

// Clears the details list, then runs the decoder for the kind of `drive` (volumeFsName):
// "FAT12"/"FAT16"/"FAT" -> decodeFat, "FAT32" -> decodeFat32, "NTFS" -> decodeNtfs, else none.
std::optional<ImageOptionCaptions> decodeBootSector(Platform& platform, std::string_view drive,
                                                    BootSector sector, DecoderOutputs& out);

}  // namespace sectorama
