// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/protocol.h"

namespace sectorama::worker {

// The fields go out as the version, then the optional folder. decodeHello must read them in the
// same order, so a change to one side needs the same change to the other.
std::vector<uint8_t> encodeHello(const Hello& hello) {
    WireWriter w;
    w.u32(hello.version);
    w.optional(hello.machineDir, [](WireWriter& out, const std::string& dir) { out.string(dir); });
    return w.take();
}

Decoded<Hello> decodeHello(std::span<const uint8_t> payload) {
    // decodeWhole runs the field reads and returns a Decoded: either a value, or an error text
    // that callers pass on when the value is missing.
    return decodeWhole<Hello>(payload, [](WireReader& r) {
        Hello hello;
        hello.version = r.u32();
        hello.machineDir = r.optional<std::string>([](WireReader& in) { return in.string(); });
        return hello;
    });
}

std::vector<uint8_t> encodeQuestion(const Question& question) {
    WireWriter w;
    w.u32(question.id);
    w.string(question.text);
    w.enumeration(question.icon);
    w.string(question.title);
    w.enumeration(question.buttons);
    return w.take();
}

Decoded<Question> decodeQuestion(std::span<const uint8_t> payload) {
    return decodeWhole<Question>(payload, [](WireReader& r) {
        Question q;
        q.id = r.u32();
        q.text = r.string();
        // Only the icons listed here are accepted, so a new MsgIcon value must also be added to
        // this list before a question that uses it can be decoded.
        q.icon = r.oneOf({MsgIcon::None, MsgIcon::Error, MsgIcon::Warning, MsgIcon::Information});
        q.title = r.string();
        q.buttons = r.enumeration(MsgButtons::OkCancelDefaultCancel);
        return q;
    });
}

std::vector<uint8_t> encodeAnswer(const Answer& answer) {
    WireWriter w;
    w.u32(answer.id);
    w.enumeration(answer.answer);
    return w.take();
}

Decoded<Answer> decodeAnswer(std::span<const uint8_t> payload) {
    return decodeWhole<Answer>(payload, [](WireReader& r) {
        Answer a;
        a.id = r.u32();
        a.answer = r.enumeration(MsgAnswer::Cancel);
        return a;
    });
}

// The same single-string layout serves every message that carries one text. That includes the
// refusals RunChannel sends back as Error.
std::vector<uint8_t> encodeText(const std::string& text) {
    WireWriter w;
    w.string(text);
    return w.take();
}

Decoded<std::string> decodeText(std::span<const uint8_t> payload) {
    return decodeWhole<std::string>(payload, [](WireReader& r) { return r.string(); });
}

// This checks only that no byte came. It is false for any payload with bytes in it, and the caller
// decides what that means.
bool emptyPayload(std::span<const uint8_t> payload) {
    return payload.empty();
}

}  // namespace sectorama::worker
