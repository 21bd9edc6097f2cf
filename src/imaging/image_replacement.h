// SPDX-License-Identifier: GPL-3.0-or-later
// A new image is written beside its destination, in a partial file of its own, and takes the
// destination's place only when its run ends finished: an aborted or failed run, a crash, a kill
// or a power cut leaves an old image file as it was, and the partial file with its rescue map
// beside it, from which a later run can carry on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sectorama {

class ImageReplacement {
  public:
    // destination: the image file as chosen (open()'s path text).
    ImageReplacement(Platform& platform, std::string destination);
    ~ImageReplacement();
    ImageReplacement(const ImageReplacement&) = delete;
    ImageReplacement& operator=(const ImageReplacement&) = delete;

    // A new run. Holds an existing destination without sharing until putInPlace(), so that no
    // other open of it (a mounted image, a restore reading it) is pulled from under its holder,
    // and makes the partial file: destination + ".partial", made new (never through a link). One
    // of that name that this program's map says it wrote is replaced; anyone else's is left alone
    // and the run takes a name of its own beside it. On failure nothing is held.
    OpenResult open();

    // A run that carries on an interrupted one: the partial file that run left and that its map
    // says it wrote (destination + ".partial", a name of its own beside it, or the destination
    // itself when that run's partial image took its name). `mapText` gets the map. Refused, with
    // the reason in `problem`, when there is none.
    OpenResult openToResume(std::string& mapText);

    // Where the run writes, and its rescue map while it runs.
    const std::string& partialPath() const { return partial_; }
    std::string partialMapPath() const;
    // True while an older image of the destination's name is held (it is kept when the run does
    // not finish).
    bool keepsAnOlderImage() const { return held_ != nullptr; }

    // The written file takes the destination's place; the image handle must be closed. nullopt
    // when done; otherwise the message that says why not and where the new image stays.
    std::optional<std::string> putInPlace();
    // The run did not finish: the older image stays as it was, the partial file beside it.
    void keepOlderImage();

  private:
    // True when `path` is a partial image whose map says this program wrote it there.
    bool writtenByUs(const std::string& path, std::string* mapText = nullptr);
    bool exists(const std::string& path);
    std::vector<std::string> resumeCandidates();

    Platform& platform_;
    std::string destination_;
    std::string partial_;
    HandlePtr held_;
};

}  // namespace sectorama
