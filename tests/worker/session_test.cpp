// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's message handling over a real socketpair, with runs that only talk: messages out of
// order, unknown or malformed get an Error and the worker carries on; a run's questions wait for
// their answers; Abort reaches the run; a window that goes away ends the run as an Abort does and
// answers its question with Cancel.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <thread>

#include "worker/fd_link.h"
#include "worker/task_codec.h"
#include "worker/view_events.h"
#include "worker/worker_session.h"

namespace sectorama::worker {
namespace {

using namespace std::chrono_literals;

// A create run that asks one question, logs the answer, then pumps until Abort (or 2,000 pumps)
// and reports whether it was aborted; the other runs are not used here.
class TalkingTasks final : public Tasks {
  public:
    explicit TalkingTasks(std::atomic<int>& ended) : ended_(ended) {}
    OperationRun createImage(Messages& messages, OperationView& view, const ImageCreationPlan&,
                             const MapRequest&, const std::function<bool()>&) override {
        view.setRunning(true);
        const MsgAnswer a = messages.show("Go on?", MsgIcon::Warning, "", MsgButtons::OkCancel);
        view.log(a == MsgAnswer::Ok ? "answered Ok" : "answered Cancel");
        OperationRun run;
        run.transfer = TransferResult{};
        for (int i = 0; i < 2000 && !view.abortRequested(); ++i) {
            view.setProgress(i);
            view.pump();
            std::this_thread::sleep_for(1ms);
        }
        run.transfer->aborted = view.abortRequested();
        endRun(view);
        ++ended_;
        return run;
    }
    OperationRun restoreImage(Messages&, OperationView&, const RestorePlan&) override { return {}; }
    OperationRun copyDisk(Messages&, OperationView&, const CopyPlan&, const MapRequest&) override {
        return {};
    }
    SurfaceRun surfaceFullTest(Messages&, OperationView&, const SurfaceTestSettings&,
                               int64_t) override {
        throw std::runtime_error("no disk here");
    }

  private:
    std::atomic<int>& ended_;
};

class WorkerSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        windowFd_ = fds[0];
        window_ = std::make_unique<FdLink>(fds[0], fds[0]);
        workerEnd_ = std::make_unique<FdLink>(fds[1], fds[1]);
        session_ = std::make_unique<WorkerSession>(*workerEnd_, [this](const Hello& hello) {
            if (hello.machineDir == "/refused") return WorkerBackend{nullptr, "no such machine"};
            return WorkerBackend{std::make_unique<TalkingTasks>(ended_), {}};
        });
        thread_ = std::thread([this] {
            session_->serve();
            served_ = true;
        });
    }
    void TearDown() override {
        window_->shutdown();
        thread_.join();
    }

    void send(MessageType type, const std::vector<uint8_t>& payload = {}) {
        ASSERT_TRUE(window_->send(type, payload));
    }
    Frame next() {
        Received in = window_->receive(10s);
        EXPECT_EQ(in.kind, Received::Kind::Frame);
        return in.frame;
    }
    // The next message, which must be an Error; its text.
    std::string error() {
        const Frame f = next();
        EXPECT_EQ(f.type, uint16_t(MessageType::Error));
        return decodeText(f.payload).value.value_or("?");
    }
    // Skips view events up to the next message of another kind.
    Frame nextBeyondEvents(std::vector<std::string>* lines = nullptr) {
        for (;;) {
            Frame f = next();
            if (f.type == uint16_t(MessageType::Log) && lines)
                lines->push_back(*decodeText(f.payload).value);
            if (f.type < uint16_t(MessageType::Log) || f.type > uint16_t(MessageType::ClearAbort))
                return f;
        }
    }
    void greet() {
        send(MessageType::Hello, encodeHello({}));
        ASSERT_EQ(next().type, uint16_t(MessageType::Welcome));
    }
    void startRun() { send(MessageType::Run, encodeRunRequest(CreateImageRun{})); }

    int windowFd_ = -1;
    std::unique_ptr<FdLink> window_;
    std::unique_ptr<FdLink> workerEnd_;
    std::unique_ptr<WorkerSession> session_;
    std::thread thread_;
    std::atomic<int> ended_{0};
    std::atomic<bool> served_{false};
};

TEST_F(WorkerSessionTest, MessagesOutOfOrderAreRefusedAndTheWorkerCarriesOn) {
    startRun();
    EXPECT_EQ(error(), "Run refused: Hello first");
    send(MessageType::Answer, encodeAnswer({1, MsgAnswer::Ok}));
    EXPECT_EQ(error(), "Answer refused: no question is waiting");
    send(static_cast<MessageType>(999), {1, 2, 3});
    EXPECT_EQ(error(), "message type 999 refused: unknown");
    send(MessageType::Hello, {1, 0, 0});
    EXPECT_EQ(error(), "Hello refused: a message shorter than its fields");
    send(MessageType::Hello, encodeHello({kProtocolVersion + 1, std::nullopt}));
    EXPECT_EQ(error(), "Hello refused: protocol version 2, this worker speaks 1");
    send(MessageType::Hello, encodeHello({kProtocolVersion, "/refused"}));
    EXPECT_EQ(error(), "no such machine");
    // An Abort that crossed a result is nothing to answer.
    send(MessageType::Abort);
    greet();
    send(MessageType::Hello, encodeHello({}));
    EXPECT_EQ(error(), "Hello refused: the worker was greeted already");
    send(MessageType::Run, {0, 1});
    EXPECT_EQ(error(), "Run refused: a message shorter than its fields");
    // The run's exception is an Error in place of its result; the worker stays.
    send(MessageType::Run, encodeRunRequest(SurfaceTestRun{}));
    EXPECT_EQ(error(), "The run stopped on an error: no disk here");
    send(MessageType::Bye);
    thread_.join();
    thread_ = std::thread([] {});
    EXPECT_TRUE(served_);
}

TEST_F(WorkerSessionTest, ARunAsksWaitsForItsAnswerAndStopsAtAbort) {
    greet();
    startRun();
    Frame q = nextBeyondEvents();
    ASSERT_EQ(q.type, uint16_t(MessageType::Question));
    const Question question = *decodeQuestion(q.payload).value;
    EXPECT_EQ(question.text, "Go on?");
    EXPECT_EQ(question.buttons, MsgButtons::OkCancel);
    // Messages that do not belong in a run are refused while it waits, and it goes on waiting.
    startRun();
    EXPECT_EQ(error(), "Run refused: a run is going");
    send(MessageType::Answer, encodeAnswer({question.id + 1, MsgAnswer::Ok}));
    EXPECT_EQ(error(),
              "Answer refused: no question " + std::to_string(question.id + 1) + " is waiting");
    send(MessageType::Answer, encodeAnswer({question.id, MsgAnswer::Ok}));
    std::vector<std::string> lines;
    // Some progress arrives before the Abort.
    Frame f;
    do {
        f = next();
        if (f.type == uint16_t(MessageType::Log)) lines.push_back(*decodeText(f.payload).value);
    } while (f.type != uint16_t(MessageType::Progress));
    send(MessageType::Abort);
    f = nextBeyondEvents(&lines);
    ASSERT_EQ(f.type, uint16_t(MessageType::Result));
    const auto run = std::get<OperationRun>(*decodeRunOutcome(f.payload).value);
    EXPECT_TRUE(run.transfer->aborted);
    EXPECT_EQ(lines, std::vector<std::string>{"answered Ok"});
    // The next run starts with no abort left over.
    startRun();
    q = nextBeyondEvents();
    ASSERT_EQ(q.type, uint16_t(MessageType::Question));
    EXPECT_GT(decodeQuestion(q.payload).value->id, question.id);
}

TEST_F(WorkerSessionTest, AWindowThatGoesAwayCancelsTheQuestionAndEndsTheRun) {
    greet();
    startRun();
    ASSERT_EQ(nextBeyondEvents().type, uint16_t(MessageType::Question));
    window_->shutdown();
    thread_.join();
    thread_ = std::thread([] {});
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(served_);
}

TEST_F(WorkerSessionTest, AFrameTooLongEndsTheSession) {
    greet();
    const uint32_t length = kMaxPayloadBytes + 1;
    const uint8_t header[] = {
        uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24), 2, 0};
    ASSERT_EQ(::send(windowFd_, header, sizeof header, MSG_NOSIGNAL), ssize_t(sizeof header));
    // Nothing after such a length can be trusted: the worker ends without reading on.
    EXPECT_EQ(window_->receive(10s).kind, Received::Kind::Closed);
    thread_.join();
    thread_ = std::thread([] {});
    EXPECT_TRUE(served_);
}

}  // namespace
}  // namespace sectorama::worker
