// SPDX-License-Identifier: GPL-3.0-or-later
// Files the program makes for the user (images, rescue maps, checksums, boot-record backups) are
// written under a name of their own in their destination's folder and then take the destination's
// place in one step: a reader finds the old file or the new one, never half of one, and nothing
// that someone else put under a name the program writes (a link to a system file) is followed or
// written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

// A file made new, and the name it was made under.
struct NewFile {
    OpenResult opened;
    std::string path;
};

// Makes a new file under the first free name: `first`, or else `stem` followed by eight random
// letters and digits (a few of them, since another file may take each name first). Each is made
// by Platform::createUserFile; an error other than "something is there" ends the tries.
NewFile createNewFile(Platform& platform, const std::string& first, const std::string& stem);

// Where the name begins in a file path as open() takes it ("x:\dir\name", "/dir/name").
std::size_t fileNameStart(std::string_view path);

// A file written beside its destination ("DIR/.NAME.XXXXXXXX" for "DIR/NAME") and then put in its
// place. A temporary file that did not take the destination's place is removed at the end.
class FileBeside {
  public:
    FileBeside(Platform& platform, std::string destination);
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // Makes the temporary file; the handle is the caller's to write, flush and close.
    OpenResult create();
    // Makes the temporary file and writes `bytes` as its whole content, synced. nullopt when done,
    // else why not, with the destination's path.
    std::optional<std::string> write(std::span<const uint8_t> bytes);
    // The closed temporary file takes the destination's place. code 0 when done.
    OsError putInPlace();
    const std::string& destination() const { return destination_; }

  private:
    Platform& platform_;
    std::string destination_;
    std::string temporary_;  // empty while there is none
};

// Writes `bytes` as the whole file `path` through a FileBeside, synced before it takes the place.
// nullopt when done, else why not, with the path.
std::optional<std::string> writeFileBeside(Platform& platform, const std::string& path,
                                           std::span<const uint8_t> bytes);

// The text of a failed open, or of an error code, for the messages above.
std::string openProblem(Platform& platform, const OpenResult& opened);
std::string errorProblem(Platform& platform, OsError error);

}  // namespace sectorama
