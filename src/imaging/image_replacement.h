// A new image is written beside its destination and takes the destination's place only when its
// run ends, finished or aborted: a crash, a kill or a power cut during the run leaves an old image
// file as it was.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace sectorama {

class ImageReplacement {
  public:
    // destination: the image file as chosen (open()'s path text).
    ImageReplacement(Platform& platform, std::string destination);
    ~ImageReplacement();
    ImageReplacement(const ImageReplacement&) = delete;
    ImageReplacement& operator=(const ImageReplacement&) = delete;

    // Holds an existing destination without sharing until putInPlace(), so that no other open of
    // it (a mounted image, a restore reading it) is pulled from under its holder, and opens the
    // file the run writes: destination + ".partial", beside it. A file of that name left by a
    // killed run is taken over (the run cuts it to what it writes). On failure nothing is held.
    OpenResult open();

    // The written file takes the destination's place; the image handle must be closed. nullopt
    // when done; otherwise the message that says why not and where the new image stays.
    std::optional<std::string> putInPlace();

  private:
    Platform& platform_;
    std::string destination_;
    std::string temporary_;
    HandlePtr held_;
};

}  // namespace sectorama
