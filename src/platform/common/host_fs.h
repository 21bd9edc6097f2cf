// The file system that holds a host path, named the way volumes are named ("NTFS", "FAT",
// "EXT4", "TMPFS", ...). A path that does not exist yet is judged by its nearest existing folder.
#pragma once

#include <string>

namespace sectorama {

std::string hostFsName(const std::string& path);

}  // namespace sectorama
