// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image_replacement.h"

#include <algorithm>
#include <cerrno>

#include "device/open_modes.h"
#include "rescue/file_beside.h"
#include "rescue/map_file.h"
#include "rescue/map_names.h"
#include "rescue/map_text.h"
#include "rescue/small_text_file.h"

namespace sectorama {

// partial_ starts as destination + ".partial"; open() and openToResume() may replace it with the
// name actually used.
ImageReplacement::ImageReplacement(Platform& platform, std::string destination)
    : platform_(platform),
      destination_(std::move(destination)),
      partial_(destination_ + ".partial") {}

// This releases a destination still held when neither putInPlace nor keepOlderImage ran.
ImageReplacement::~ImageReplacement() {
    closeField(held_);
}

std::string ImageReplacement::partialMapPath() const {
    return imageMapPath(partial_);
}

bool ImageReplacement::exists(const std::string& path) {
    const OpenResult probe = platform_.open(path, {0, kShareReadWrite, kOpenExisting, 0});
    // An open that fails for any reason other than not-found still counts as existing, so a file
    // the probe cannot open is never taken as a free name.
    return probe.ok() || !probe.error.notFound();
}

bool ImageReplacement::writtenByUs(const std::string& path, std::string* mapText) {
    const TextFileRead map = readSmallTextFile(platform_, imageMapPath(path), kLongestMapFile);
    // The map must be readable within kLongestMapFile, and its target field must equal this exact
    // path; no map, or one naming another path, means the file is not ours.
    if (!map.text || mapCommentField(*map.text, kMapTargetField) != path) return false;
    if (mapText != nullptr) *mapText = *map.text;
    return true;
}

OpenResult ImageReplacement::open() {
    OpenResult existing = openDevice(platform_, destination_, OpenMode::modeImageOpen);
    // A missing destination is fine, and held_ then gets the failed result's handle. Any other
    // error returns before anything is removed or created.
    if (!existing.ok() && !existing.error.notFound()) return existing;
    held_ = std::move(existing.handle);
    // A partial image of an earlier run of ours is started over; anything else of that name is
    // not ours to touch.
    if (exists(partial_) && writtenByUs(partial_)) {
        platform_.removeFile(partial_);
        platform_.removeFile(partialMapPath());
    }
    // The file actually made becomes partial_. Its name may begin with destination + ".partial-"
    // instead of being ".partial" itself.
    NewFile written = createNewFile(platform_, partial_, destination_ + ".partial-");
    partial_ = written.path;
    // On failure the destination is released, so nothing stays held.
    if (!written.opened.ok()) closeField(held_);
    return std::move(written.opened);
}

// Where an interrupted run's partial image may be: under the usual name, under a name of its own
// (when the usual one was taken), or under the destination's when it took the name.
std::vector<std::string> ImageReplacement::resumeCandidates() {
    // Candidates are the usual name first, then names of our own in sorted order, then the
    // destination. For "d/a.rawc" that gives "d/a.rawc.partial", then "d/a.rawc.partial-…", then
    // "d/a.rawc".
    std::vector<std::string> candidates{destination_ + ".partial"};
    const std::size_t slash = destination_.rfind('/');
    // A destination without '/' is looked for in ".", with the whole destination as the base name.
    const std::string folder = slash == std::string::npos ? "." : destination_.substr(0, slash);
    const std::string base = destination_.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> own;
    for (const std::string& name : platform_.filesIn(folder)) {
        // The rescue maps of our own partial files share the prefix, so names ending in ".map" are
        // left out.
        if (name.starts_with(base + ".partial-") && !name.ends_with(".map"))
            own.push_back(folder + "/" + name);
    }
    std::sort(own.begin(), own.end());
    candidates.insert(candidates.end(), own.begin(), own.end());
    candidates.push_back(destination_);
    return candidates;
}

OpenResult ImageReplacement::openToResume(std::string& mapText) {
    for (const std::string& candidate : resumeCandidates()) {
        // The first candidate whose map names it is used; mapText is only filled when writtenByUs
        // succeeds.
        if (!exists(candidate) || !writtenByUs(candidate, &mapText)) continue;
        partial_ = candidate;
        // When the partial image took the destination's name, it is the file opened below, so it
        // is not held a second time.
        if (candidate != destination_) {
            OpenResult existing = openDevice(platform_, destination_, OpenMode::modeImageOpen);
            if (!existing.ok() && !existing.error.notFound()) return existing;
            held_ = std::move(existing.handle);
        }
        OpenResult opened = openDevice(platform_, partial_, OpenMode::modeImageOpen);
        if (!opened.ok()) closeField(held_);
        return opened;
    }
    OpenResult none;
    // The ENOENT code lets callers treat the refusal as not-found.
    none.error = {ENOENT};
    none.problem = "there is no interrupted image of " + destination_ + " to carry on from (no " +
                   destination_ + ".partial or " + destination_ + " with a rescue map that " +
                   "Sectorama wrote for it)";
    return none;
}

std::optional<std::string> ImageReplacement::putInPlace() {
    closeField(held_);
    // When the partial image already has the destination's name, nothing moves and its map stays
    // beside it.
    if (partial_ == destination_) return std::nullopt;
    // held_ is closed first because the destination was held without sharing, and the replace
    // needs it released.
    const OsError error = platform_.replaceFile(partial_, destination_);
    if (error.code == 0) {
        // The partial image's map is removed only after a successful replace; the result of
        // removeFile is not checked.
        platform_.removeFile(partialMapPath());
        return std::nullopt;
    }
    return "The new image could not replace " + destination_ + ": " +
           errorProblem(platform_, error) + ".\r\nIt was kept as " + partial_ + ".";
}

void ImageReplacement::keepOlderImage() {
    // This only releases the hold; the partial file and its map stay where they are.
    closeField(held_);
}

}  // namespace sectorama
