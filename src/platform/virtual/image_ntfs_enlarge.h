// SPDX-License-Identifier: GPL-3.0-or-later
// An NTFS enlargement on a virtual machine: ntfsresize works on a whole file, so the volume's
// bytes are grown in a scratch copy and written back where they changed.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/platform.h"

namespace sectorama {

// The volume lies at [firstByte, firstByte + byteLength) of `image`; the scratch copy is made in
// `scratchFolder` and removed. Only the clusters ntfsresize changed are written back, so a sparse
// image stays sparse.
NtfsEnlargement enlargeNtfsInImage(const std::filesystem::path& image, uint64_t firstByte,
                                   uint64_t byteLength, const std::filesystem::path& scratchFolder,
                                   uint64_t sizeBytes);

}  // namespace sectorama
