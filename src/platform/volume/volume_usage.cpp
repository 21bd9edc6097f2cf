// Placeholder until the FAT and NTFS readers land: no volume is recognised.
#include "platform/volume/volume_usage.h"

namespace sectorama {

std::string detectFsName(const VolumeReader&) { return {}; }
std::optional<uint64_t> readTotalClusters(const VolumeReader&) { return std::nullopt; }
std::optional<VolumeBitmap> readVolumeBitmap(const VolumeReader&) { return std::nullopt; }

}  // namespace sectorama
