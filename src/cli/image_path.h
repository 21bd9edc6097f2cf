// SPDX-License-Identifier: GPL-3.0-or-later
// What is wrong with a host path given as an image file, said plainly, before any device is
// opened: the platform would only answer "Error opening the FILE." later.
#pragma once

#include <optional>
#include <string>

namespace sectorama::cli {

enum class ImageUse { Create, Restore };

// nullopt when the path may name the image: an empty path, a folder, a folder that does not exist,
// and (to restore) a file that does not exist are refused with their reason. A path on a lettered
// drive ("d:\img.RAWT") is left to the platform, which resolves it.
std::optional<std::string> imagePathProblem(const std::string& path, ImageUse use);

}  // namespace sectorama::cli
