// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_views.h"

namespace sectorama::test {

MsgAnswer ScriptedMessages::show(const std::string& text, MsgIcon icon, const std::string& title,
                                 MsgButtons buttons) {
    // An empty title is stored as kProgramTitle, so each recorded message holds the title as it
    // would be shown.
    shown.push_back({text, icon, title.empty() ? std::string(kProgramTitle) : title, buttons});
    if (onShow) {
        // A copy is passed because a hook that shows another message pushes onto shown, which may
        // reallocate and leave a reference to back() dangling.
        const ShownMessage message = shown.back();  // the hook may show more
        onShow(message);
    }
    // Once the script is used up, every message is answered Ok.
    if (answers.empty()) return MsgAnswer::Ok;
    MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> ScriptedMessages::texts() const {
    std::vector<std::string> out;
    for (const auto& m : shown) out.push_back(m.text);
    return out;
}

std::string RecordingView::text() const {
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace sectorama::test
