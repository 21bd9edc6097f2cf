// SPDX-License-Identifier: GPL-3.0-or-later
// The messages between the window and the worker apart from the runs' own inputs and results
// (task_codec.h): the greeting, the message boxes, the errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "views/messages.h"
#include "worker/wire.h"

namespace sectorama::worker {

// Raised whenever a message's layout changes: a window and a worker of different builds refuse
// each other instead of misreading fields.
inline constexpr uint32_t kProtocolVersion = 1;

struct Hello {
    uint32_t version = kProtocolVersion;
    // A virtual machine's folder; nullopt: the real system.
    std::optional<std::string> machineDir;
};

// A message box the run shows; the worker waits for its Answer of the same id.
struct Question {
    uint32_t id = 0;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    std::string title;
    MsgButtons buttons = MsgButtons::Ok;
};

struct Answer {
    uint32_t id = 0;
    MsgAnswer answer = MsgAnswer::Ok;
};

std::vector<uint8_t> encodeHello(const Hello& hello);
Decoded<Hello> decodeHello(std::span<const uint8_t> payload);
std::vector<uint8_t> encodeQuestion(const Question& question);
Decoded<Question> decodeQuestion(std::span<const uint8_t> payload);
std::vector<uint8_t> encodeAnswer(const Answer& answer);
Decoded<Answer> decodeAnswer(std::span<const uint8_t> payload);
// Error, Log, Status and Warning carry one text.
std::vector<uint8_t> encodeText(const std::string& text);
Decoded<std::string> decodeText(std::span<const uint8_t> payload);
// Abort, Bye, Welcome and ClearAbort carry nothing.
bool emptyPayload(std::span<const uint8_t> payload);

}  // namespace sectorama::worker
