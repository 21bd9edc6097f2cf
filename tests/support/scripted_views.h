// SPDX-License-Identifier: GPL-3.0-or-later
// Test doubles for the two views: message boxes answered from a script, and an operation view
// that records what a run shows.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama::test {

struct ShownMessage {
    std::string text;
    MsgIcon icon;
    std::string title;  // as shown: the program's title when none was given
    MsgButtons buttons;
};

class ScriptedMessages final : public Messages {
  public:
    // Answers to give, in order; Ok once the script is used up.
    std::deque<MsgAnswer> answers;
    std::vector<ShownMessage> shown;
    // Called with each message as it is shown, before it is answered (it may throw).
    std::function<void(const ShownMessage&)> onShow;

    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title,
                   MsgButtons buttons) override;
    std::vector<std::string> texts() const;
};

class RecordingView final : public OperationView {
  public:
    std::vector<std::string> lines;
    std::vector<std::string> statuses;
    int64_t progressMax = 0;
    int64_t progressValue = 0;
    int progressUpdates = 0;
    int pumps = 0;
    int idles = 0;
    bool abortField = false;
    std::vector<bool> running;  // every setRunning, in order
    std::vector<std::string> warnings;
    // Called at every pump with the pump's number (from 1), e.g. to request an abort.
    std::function<void(int)> onPump;
    // Called at every idle (a wait for a stage) with its number, from 1.
    std::function<void(int)> onIdle;
    // Called with every line as it is logged, e.g. to look at a device at that moment.
    std::function<void(const std::string&)> onLog;

    void log(const std::string& line) override {
        lines.push_back(line);
        if (onLog) onLog(line);
    }
    void status(const std::string& text) override { statuses.push_back(text); }
    void setProgressMax(int64_t maximum) override { progressMax = maximum; }
    void setProgress(int64_t value) override {
        progressValue = value;
        ++progressUpdates;
    }
    int64_t progress() const override { return progressValue; }
    void pump() override {
        ++pumps;
        if (onPump) onPump(pumps);
    }
    void idle() override {
        ++idles;
        if (onIdle) onIdle(idles);
    }
    bool abortRequested() const override { return abortField; }
    void clearAbort() override { abortField = false; }
    void setRunning(bool isRunning) override { running.push_back(isRunning); }
    void warning(const std::string& text) override { warnings.push_back(text); }
    // The log as the window's text box holds it: every line followed by CR LF.
    std::string text() const;
};

}  // namespace sectorama::test
