// Raw volumes read through a descriptor.
#pragma once

#include "platform/common/unique_fd.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

// A VolumeReader over fd; the fd must outlive the reader.
VolumeReader volumeReaderOver(int fd);

}  // namespace sectorama
