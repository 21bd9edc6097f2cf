// SPDX-License-Identifier: GPL-3.0-or-later
// Test double for the file dialogs: answers from a script, records what was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/file_dialogs.h"

namespace sectorama::test {

class ScriptedFileDialogs final : public FileDialogs {
  public:
    // Paths to return, in order; empty text (a cancelled dialog) once the script is used up.
    std::deque<std::string> answers;
    std::vector<OpenFileRequest> requests;

    std::string openFile(const OpenFileRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace sectorama::test
