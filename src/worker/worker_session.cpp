// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/worker_session.h"

#include <exception>

#include "worker/run_channel.h"
#include "worker/task_codec.h"

namespace sectorama::worker {

// Serves the window's messages on the worker's side. serve waits up to a second at a time and
// hands each frame to handle, which dispatches to hello, run or device and answers anything else
// with an Error. A Hello must come first and only once: it checks the protocol version and asks
// the backend maker for tasks and a platform. Device calls need that platform and runs need the
// tasks. A run builds a RunChannel on the same link, so its view and boxes go out as messages
// while performRun works. over_ is set by Bye, by a failed send, or by a channel whose stream
// ended.
void WorkerSession::serve() {
    while (!over_) {
        Received in = link_.receive(std::chrono::seconds(1));
        // A timeout just waits again; a closed or broken stream returns at once.
        if (in.kind == Received::Kind::Nothing) continue;
        if (in.kind != Received::Kind::Frame) return;
        handle(in.frame);
    }
}

void WorkerSession::refuse(const std::string& reason) {
    // A refusal keeps the session going unless the Error itself cannot be sent.
    if (!link_.send(MessageType::Error, encodeText(reason))) over_ = true;
}

bool WorkerSession::handle(const Frame& frame) {
    switch (static_cast<MessageType>(frame.type)) {
        case MessageType::Hello:
            hello(frame);
            break;
        case MessageType::Run:
            run(frame);
            break;
        case MessageType::DeviceCall:
            device(frame);
            break;
        case MessageType::Bye:
            over_ = true;
            break;
        case MessageType::Abort:
            // An Abort that crossed the run's result on the way: nothing is running to stop.
            break;
        case MessageType::Answer:
            refuse("Answer refused: no question is waiting");
            break;
        default:
            refuse("message type " + std::to_string(frame.type) + " refused: unknown");
            break;
    }
    return !over_;
}

void WorkerSession::hello(const Frame& frame) {
    // tasks_ being set is what marks the session as greeted.
    if (tasks_) return refuse("Hello refused: the worker was greeted already");
    const Decoded<Hello> hello = decodeHello(frame.payload);
    if (!hello.value) return refuse("Hello refused: " + hello.error);
    if (hello.value->version != kProtocolVersion)
        return refuse("Hello refused: protocol version " + std::to_string(hello.value->version) +
                      ", this worker speaks " + std::to_string(kProtocolVersion));
    WorkerBackend backend = makeBackend_(*hello.value);
    // Without tasks nothing from the backend is kept, and backend.error is the refusal.
    if (!backend.tasks) return refuse(backend.error);
    tasks_ = std::move(backend.tasks);
    platform_ = std::move(backend.platform);
    // A backend without a platform leaves devices_ null: device calls are refused while runs still
    // work.
    if (platform_) devices_ = std::make_unique<DeviceServer>(*platform_);
    if (!link_.send(MessageType::Welcome, {})) over_ = true;
}

void WorkerSession::device(const Frame& frame) {
    if (!tasks_) return refuse("Device call refused: Hello first");
    const Decoded<DeviceRequest> request = decodeDeviceRequest(frame.payload);
    if (!request.value) return refuse("Device call refused: " + request.error);
    if (!devices_) return refuse("Device call refused: this worker reaches no devices");
    DeviceAnswer answer;
    try {
        answer = devices_->serve(*request.value);
    } catch (const std::exception& e) {
        // An exception becomes a refusal, so the window gets an Error rather than waiting for a
        // reply.
        answer.refusal = std::string("The device call stopped on an error: ") + e.what();
    }
    // A refused call goes back as an Error, not as a DeviceReply.
    if (!answer.reply) return refuse(answer.refusal);
    if (!link_.send(MessageType::DeviceReply, encodeDeviceReply(*answer.reply))) over_ = true;
}

void WorkerSession::run(const Frame& frame) {
    if (!tasks_) return refuse("Run refused: Hello first");
    const Decoded<RunRequest> request = decodeRunRequest(frame.payload);
    if (!request.value) return refuse("Run refused: " + request.error);
    RunChannel channel(link_, questionIds_);
    RemoteView view(channel);
    RemoteMessages messages(channel);
    RunOutcome outcome;
    try {
        outcome = performRun(*tasks_, messages, view, *request.value);
    } catch (const std::exception& e) {
        // The core reports failures as values; this is the last guard before the window would
        // wait for a result forever.
        channel.flushProgress();
        refuse(std::string("The run stopped on an error: ") + e.what());
        over_ = channel.over();
        return;
    }
    channel.flushProgress();
    // A Result is sent only while the stream still stands.
    if (!channel.over() && !link_.send(MessageType::Result, encodeRunOutcome(outcome)))
        over_ = true;
    if (channel.over()) over_ = true;
}

}  // namespace sectorama::worker
