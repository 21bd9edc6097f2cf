// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's message handling on arbitrary bytes from the window: framing, every message's
// decoding (device calls included) and the order of Hello, Run, Answer, Abort and Bye, with runs
// that talk to the window (events, questions, Abort) but touch no disk. The same bytes go through
// the window's decoding of what a worker sends. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <span>

#include "worker/device_calls.h"
#include "worker/link.h"
#include "worker/task_codec.h"
#include "worker/view_events.h"
#include "worker/worker_session.h"

namespace sectorama::worker {
namespace {

// Serves the input as the window's stream, cut into reads of varying size, then ends it.
class InputLink final : public Link {
  public:
    explicit InputLink(std::span<const uint8_t> input) : input_(input) {}
    bool send(MessageType type, std::span<const uint8_t> payload) override {
        return !encodeFrame(type, payload).empty();
    }
    Received receive(std::chrono::milliseconds) override {
        Received out;
        for (;;) {
            switch (decoder_.next(out.frame)) {
                case FrameDecoder::State::Frame:
                    out.kind = Received::Kind::Frame;
                    return out;
                case FrameDecoder::State::Broken:
                    out.kind = Received::Kind::Broken;
                    input_ = {};
                    return out;
                case FrameDecoder::State::Incomplete:
                    break;
            }
            if (input_.empty()) {
                out.kind = Received::Kind::Closed;
                return out;
            }
            const size_t piece = std::min<size_t>(input_.size(), 1 + input_[0] % 61);
            decoder_.feed(input_.first(piece));
            input_ = input_.subspan(piece);
        }
    }

  private:
    std::span<const uint8_t> input_;
    FrameDecoder decoder_;
};

// Runs that use the view and the boxes as a real run does, on no disk.
class TalkingTasks final : public Tasks {
  public:
    OperationRun createImage(Messages& messages, OperationView& view, const ImageCreationPlan& plan,
                             const MapRequest&, const std::function<bool()>&) override {
        OperationRun run;
        talk(messages, view, plan.imagePath);
        run.failed = view.abortRequested();
        return run;
    }
    OperationRun restoreImage(Messages& messages, OperationView& view,
                              const RestorePlan& plan) override {
        talk(messages, view, plan.image.path);
        return {};
    }
    OperationRun copyDisk(Messages& messages, OperationView& view, const CopyPlan& plan,
                          const MapRequest&) override {
        talk(messages, view, plan.sourceNumber);
        OperationRun run;
        run.transfer = TransferResult{};
        run.transfer->aborted = view.abortRequested();
        return run;
    }
    SurfaceRun surfaceFullTest(Messages& messages, OperationView& view,
                               const SurfaceTestSettings& settings, int64_t) override {
        talk(messages, view, settings.diskNumber);
        return {};
    }

  private:
    static void talk(Messages& messages, OperationView& view, const std::string& text) {
        view.setRunning(true);
        view.log(text);
        view.setProgressMax(3);
        for (int64_t k = 1; k <= 3 && !view.abortRequested(); ++k) {
            view.pump();
            view.setProgress(k);
            view.idle();
        }
        view.rescueProgress(RescueProgress{});
        if (messages.show(text, MsgIcon::Warning, "", MsgButtons::OkCancel) == MsgAnswer::Ok)
            messages.show("Ok", MsgIcon::Information);
        view.clearAbort();
        view.setRunning(false);
    }
};

// The window's side: what it makes of the same bytes as one message of each kind.
void decodeAsTheWindow(std::span<const uint8_t> bytes) {
    (void)decodeRunOutcome(bytes);
    (void)decodeQuestion(bytes);
    if (const Decoded<DeviceReply> reply = decodeDeviceReply(bytes); reply.value)
        (void)encodeDeviceReply(*reply.value);
    struct Quiet final : OperationView {
        void log(const std::string&) override {}
        void status(const std::string&) override {}
        void setProgressMax(int64_t) override {}
        void setProgress(int64_t) override {}
        int64_t progress() const override { return 0; }
        void pump() override {}
        bool abortRequested() const override { return false; }
        void clearAbort() override {}
        void setRunning(bool) override {}
    } view;
    std::string error;
    for (uint16_t type = uint16_t(MessageType::Log); type <= uint16_t(MessageType::ClearAbort);
         ++type)
        (void)applyViewEvent({type, {bytes.begin(), bytes.end()}}, view, error);
}

}  // namespace
}  // namespace sectorama::worker

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sectorama::worker;
    const std::span<const uint8_t> input(data, size);
    InputLink link(input);
    WorkerSession session(link, [](const Hello& hello) {
        if (hello.machineDir && hello.machineDir->empty()) return WorkerBackend{nullptr, "refused"};
        return WorkerBackend{std::make_unique<TalkingTasks>(), {}};
    });
    session.serve();
    decodeAsTheWindow(input);
    const auto request = decodeRunRequest(input);
    if (request.value) (void)encodeRunRequest(*request.value);
    if (const auto call = decodeDeviceRequest(input); call.value)
        (void)encodeDeviceRequest(*call.value);
    return 0;
}
