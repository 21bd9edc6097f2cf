// SPDX-License-Identifier: GPL-3.0-or-later
// How a handler asks the user for a file: the GUI shows the system's Open dialog, tests answer
// from a script.
#pragma once

#include <string>

namespace sectorama {

struct OpenFileRequest {
    std::string title;
    // "description|pattern|description|pattern ...", patterns separated by ';'.
    std::string filter;
    // The entry selected first, from 1.
    int filterIndex = 1;
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // An Open dialog in which a name that does not exist yet may be typed. Returns the full
    // path, or empty text when the dialog was cancelled.
    virtual std::string openFile(const OpenFileRequest& request) = 0;
};

}  // namespace sectorama
