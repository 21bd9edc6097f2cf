// SPDX-License-Identifier: GPL-3.0-or-later
// A FAT image file mounted with fusefat, for the volumes mtools cannot read (a FAT32 of fewer
// than 65,525 clusters). The daemon runs in the foreground on a thread of its own, so that the
// unmount can wait for it to have written everything back into the image.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace sectorama::test {

// Why fusefat cannot mount here (tool, /dev/fuse or rights missing); empty when it can.
std::string missingFuseFat();

class FuseFatMount {
  public:
    FuseFatMount(const std::filesystem::path& image, std::filesystem::path dir, bool writable);
    ~FuseFatMount();
    FuseFatMount(const FuseFatMount&) = delete;
    FuseFatMount& operator=(const FuseFatMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Unmounts and waits for the daemon to end; true when it ended cleanly.
    bool unmount();

  private:
    std::filesystem::path dir_;
    std::thread daemon_;
    std::atomic<bool> ended_{false};
    int exitCode_ = -1;
    std::string output_;
    bool mounted_ = false;
    std::string problem_;
};

}  // namespace sectorama::test
