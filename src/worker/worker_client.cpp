// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/worker_client.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "worker/task_codec.h"
#include "worker/view_events.h"

// Starts the worker as a child process over a socketpair and drives its protocol from the window's
// thread, passing it the window's environment. The constructor spawns the worker, and greet sends
// the Hello lazily before the first run or device call. run sends a Run, then loops through next
// and handleDuringRun: view events and questions are replayed on the window's own view and boxes
// until a Result arrives. call makes one device request between runs. Any frame the client cannot
// read or follow makes it unusable, and abandon then shuts the link and reaps the child.
extern char** environ;

namespace sectorama::worker {

namespace {

// How long the window waits for a message before it lets its event loop run again.
constexpr std::chrono::milliseconds kIdleInterval{15};

}  // namespace

WorkerClient::WorkerClient(const WorkerCommand& command) : machineDir_(command.machineDir) {
    // An empty argv leaves the client unusable and without a link; every public entry checks
    // usable_ or link_ before touching it.
    if (command.argv.empty()) return;
    int fds[2];
    // SOCK_CLOEXEC keeps the window's end, fds[0], out of the child. If socketpair fails, nothing
    // is started.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies: the worker keeps exactly fds 0 and 1 of the socket.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv;
    for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0]. The argv pointers point into command.argv's strings,
    // which live through the call.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // One socket serves both directions. The link is made even when the spawn failed, so the
    // destructor still finds it for Bye and shutdown.
    link_ = std::make_unique<FdLink>(fds[0], fds[0]);
    if (failed != 0) return;
    // pid_ is set only after a successful spawn, so reap does nothing for a child that never
    // started.
    pid_ = pid;
    usable_ = true;
}

WorkerClient::~WorkerClient() {
    if (link_) {
        link_->send(MessageType::Bye, {});
        link_->shutdown();
    }
    // Gives the worker up to 2000 ms to exit after Bye.
    reap(2000);
}

void WorkerClient::reap(int waitMs) {
    // -1 means no child was started or it was already reaped.
    if (pid_ <= 0) return;
    for (int waited = 0;; waited += 10) {
        // WNOHANG polls without blocking and gives 0 while the child runs. A negative result also
        // ends the wait, and the pid is forgotten.
        const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
        if (done == pid_ || done < 0) {
            pid_ = -1;
            return;
        }
        // A worker held by a hanging read ends when the kernel lets it; nobody waits for that.
        if (waited >= waitMs) return;
        // waitMs 2000 allows about 201 polls, 10 ms apart; waitMs 0 makes one poll and returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<Frame> WorkerClient::next(OperationView* view) {
    auto idled = std::chrono::steady_clock::now();
    for (;;) {
        // An Abort goes out only when the view's request first appears: abortSent_ follows the
        // flag on every pass, so a request that clears and comes back sends another.
        const bool aborting = view && view->abortRequested();
        if (aborting && !abortSent_) link_->send(MessageType::Abort, {});
        abortSent_ = aborting;
        // Waits at most 15 ms, so the abort check and idling happen at least that often.
        Received in = link_->receive(kIdleInterval);
        // A worker that talks without a pause must not starve the window's event loop.
        if (view && (in.kind != Received::Kind::Frame ||
                     std::chrono::steady_clock::now() - idled >= kIdleInterval)) {
            // Example: with a frame arriving every 1 ms, idle runs about every 15th frame; with
            // nothing arriving, it runs after each 15 ms timeout.
            view->idle();
            idled = std::chrono::steady_clock::now();
        }
        if (in.kind == Received::Kind::Frame) return std::move(in.frame);
        // Any kind other than Frame or Nothing means the stream closed or broke.
        if (in.kind != Received::Kind::Nothing) {
            usable_ = false;
            return std::nullopt;
        }
    }
}

bool WorkerClient::greet(OperationView* view, std::string& refusal) {
    Hello hello;
    hello.machineDir = machineDir_;
    if (!link_->send(MessageType::Hello, encodeHello(hello))) {
        usable_ = false;
        return false;
    }
    // When called from run, the view keeps idling while the greeting is awaited.
    const std::optional<Frame> reply = next(view);
    // next has already cleared usable_, and refusal stays empty, which ClientRun reads as the
    // worker having gone away.
    if (!reply) return false;
    if (reply->type == static_cast<uint16_t>(MessageType::Welcome)) {
        greeted_ = true;
        return true;
    }
    // Only an Error with readable text gives its own words; any other reply gets the fixed
    // sentence.
    const Decoded<std::string> error = decodeText(reply->payload);
    refusal = reply->type == static_cast<uint16_t>(MessageType::Error) && error.value
                  ? *error.value
                  : "The disk worker answered the greeting with something else.";
    usable_ = false;
    return false;
}

bool WorkerClient::handleDuringRun(const Frame& frame, OperationView& view, Messages& messages,
                                   ClientRun& out, bool& done) {
    std::string error;
    // View events are tried first; only NotAnEvent falls through to the protocol messages below.
    switch (applyViewEvent(frame, view, error)) {
        case EventApplied::Applied:
            return true;
        case EventApplied::Malformed:
            out.refusal = "The disk worker sent a message that cannot be read: " + error;
            return false;
        case EventApplied::NotAnEvent:
            break;
    }
    switch (static_cast<MessageType>(frame.type)) {
        case MessageType::Question: {
            const Decoded<Question> q = decodeQuestion(frame.payload);
            if (!q.value) {
                out.refusal = "The disk worker sent a message that cannot be read: " + q.error;
                return false;
            }
            const MsgAnswer answer =
                messages.show(q.value->text, q.value->icon, q.value->title, q.value->buttons);
            // An Abort clicked while the box was up goes before the answer, so the run sees it
            // before its next block.
            if (view.abortRequested() && !abortSent_) {
                link_->send(MessageType::Abort, {});
                abortSent_ = true;
            }
            // The answer carries the question's id. A failed send returns false, which run treats
            // like an unreadable message.
            return link_->send(MessageType::Answer, encodeAnswer({q.value->id, answer}));
        }
        case MessageType::Result: {
            Decoded<RunOutcome> outcome = decodeRunOutcome(frame.payload);
            if (!outcome.value) {
                out.refusal = "The disk worker sent a result that cannot be read: " + outcome.error;
                return false;
            }
            out.outcome = std::move(outcome.value);
            // The only place done is set, which ends run's loop with an outcome.
            done = true;
            return true;
        }
        case MessageType::Error: {
            const Decoded<std::string> text = decodeText(frame.payload);
            // An Error whose text cannot be read still refuses, with a fixed sentence.
            out.refusal = text.value.value_or("The disk worker refused the run.");
            return false;
        }
        default:
            out.refusal = "The disk worker sent message type " + std::to_string(frame.type) +
                          " during a run.";
            return false;
    }
}

ClientRun WorkerClient::run(const RunRequest& request, OperationView& view, Messages& messages) {
    ClientRun out;
    // The first run greets the worker, and a greeting refusal lands in out.refusal.
    if (!usable_ || (!greeted_ && !greet(&view, out.refusal))) return out;
    abortSent_ = false;
    // While inRun_ is set, call refuses, because the view's idling can run queries that would
    // interleave with the run's messages.
    inRun_ = true;
    if (!link_->send(MessageType::Run, encodeRunRequest(request))) {
        usable_ = false;
        return out;
    }
    bool done = false;
    while (!done) {
        const std::optional<Frame> frame = next(&view);
        // The worker went away: usable_ is already false, and out has neither an outcome nor a
        // refusal.
        if (!frame) break;
        if (!handleDuringRun(*frame, view, messages, out, done)) {
            // A worker that sends what this window cannot follow is not asked again.
            usable_ = false;
            break;
        }
    }
    inRun_ = false;
    // A run that ended cleanly keeps the worker for the next run or query.
    if (!usable_) abandon();
    return out;
}

std::optional<Frame> WorkerClient::call(std::span<const uint8_t> request) {
    // A greeting made from call has no view to idle, and its refusal goes to refusal_.
    if (!usable_ || inRun_ || (!greeted_ && !greet(nullptr, refusal_))) return std::nullopt;
    if (!link_->send(MessageType::DeviceCall, request)) {
        usable_ = false;
        return std::nullopt;
    }
    std::optional<Frame> reply = next(nullptr);
    // Both a DeviceReply and an Error are handed to the caller to read.
    if (reply && (reply->type == static_cast<uint16_t>(MessageType::DeviceReply) ||
                  reply->type == static_cast<uint16_t>(MessageType::Error)))
        return reply;
    // Gone, or out of step with this window: not asked again.
    abandon();
    return std::nullopt;
}

void WorkerClient::abandon() {
    usable_ = false;
    if (link_) {
        link_->shutdown();
        // reap(0) polls once. A worker that has not exited yet keeps pid_, so the destructor waits
        // for it again.
        reap(0);
    }
}

}  // namespace sectorama::worker
