// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_view.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "transfer/rescue_progress_text.h"

namespace sectorama::cli {

namespace {

// A new frame is drawn no more often than every 250 ms, from pump or idle.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
// Reading the clock costs no system call; looking for Ctrl-C does, so not at every block.
constexpr auto kInterruptInterval = std::chrono::milliseconds(20);
// A shorter wait passes unremarked.
constexpr int64_t kQuietWaitMs = 1000;

std::string clockText(double seconds) {
    // Seconds are rounded to the nearest whole one, and the hours are not capped: 3725.4 s gives
    // 3725, printed as "1:02:05".
    const auto s = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

}  // namespace

InterruptAsAbort::InterruptAsAbort() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    // A terminal closed (SIGHUP) or a polite kill (SIGTERM) ends a run as Ctrl-C does: its map
    // and its handles are taken care of.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupt, signal);
    // The signals are blocked for this thread before the signalfd is made, so they queue there
    // instead of ending the process. If blocking fails, fd_ stays -1 and poll always answers
    // false.
    if (::pthread_sigmask(SIG_BLOCK, &interrupt, &oldMask_) == 0) {
        fd_ = ::signalfd(-1, &interrupt, SFD_NONBLOCK | SFD_CLOEXEC);
    }
}

InterruptAsAbort::~InterruptAsAbort() {
    // Empty what is pending first, so that unblocking does not deliver it.
    poll();
    if (fd_ >= 0) ::close(fd_);
    ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}

bool InterruptAsAbort::poll() {
    if (fd_ < 0) return false;
    bool interrupted = false;
    signalfd_siginfo info{};
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) interrupted = true;
    return interrupted;
}

TerminalView::~TerminalView() {
    clearProgress();
}

void TerminalView::log(const std::string& line) {
    clearProgress();
    err_ << line << '\n';
}

void TerminalView::waiting(int64_t waitedMs) {
    // A wait of up to 1000 ms stays quiet and resets waitShown_, so the next long wait is
    // announced again; a longer wait is announced only once.
    if (waitedMs <= kQuietWaitMs) {
        waitShown_ = false;  // a new wait
        return;
    }
    if (waitShown_) return;
    waitShown_ = true;
    clearProgress();
    err_ << "sectorama-cli: waiting for exclusive access to the device ...\n";
}

void TerminalView::warning(const std::string& text) {
    clearProgress();
    err_ << "warning: " << text << '\n';
}

void TerminalView::setProgressMax(int64_t maximum) {
    maximum_ = maximum;
    start_ = std::chrono::steady_clock::now();
}

void TerminalView::setProgress(int64_t value) {
    value_ = value;
}

void TerminalView::takeInterrupt(std::chrono::steady_clock::time_point now) {
    // The signalfd is read at most every 20 ms. abort_ stays set once raised, until clearAbort is
    // called.
    if (now - lastInterruptCheck_ < kInterruptInterval) return;
    lastInterruptCheck_ = now;
    if (interrupt_.poll()) abort_ = true;
}

void TerminalView::pump() {
    const auto now = std::chrono::steady_clock::now();
    // Recording the time of progress and clearing waitingText_ makes the disk-wait note vanish
    // from the next frame once work moves on.
    lastPump_ = now;
    waitingText_.clear();
    takeInterrupt(now);
    // Nothing is drawn without a progress line or before setProgressMax has given a positive
    // maximum.
    if (!progressLine_ || maximum_ <= 0) return;
    if (now - lastDraw_ >= kRedrawInterval) drawProgress(now);
}

void TerminalView::idle() {
    const auto now = std::chrono::steady_clock::now();
    takeInterrupt(now);
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - lastPump_).count();
    // A zero lastPump_ means pump never ran, so no wait text is shown. The wait counts whole
    // seconds, truncated, so the note appears from the first full second.
    waitingText_ = lastPump_.time_since_epoch().count() != 0 && waited >= 1
                       ? "waiting for the disk (" + std::to_string(waited) + " s)"
                       : std::string();
    if (!progressLine_ || maximum_ <= 0) return;
    if (now - lastDraw_ >= kRedrawInterval) drawProgress(now);
}

void TerminalView::rescueProgress(const RescueProgress& progress) {
    rescueText_ = rescueProgressText(progress);
}

void TerminalView::drawProgress(std::chrono::steady_clock::time_point now) {
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = progressText(value_, maximum_, seconds, stepBytes_);
    if (!rescueText_.empty()) line += "  " + rescueText_;
    if (!waitingText_.empty()) line += "  " + waitingText_;
    // \r returns to the start of the line and \033[K erases whatever a longer earlier frame left
    // to the right.
    err_ << '\r' << line << "\033[K" << std::flush;
    drawn_ = true;
}

void TerminalView::clearProgress() {
    // Only a drawn line is erased, so output that never drew a progress line gets no escape codes.
    if (!drawn_) return;
    err_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

// For 50 of 200 steps of 1,000,000 bytes after 10 s, this gives 25.0%, 5.0 MB/s, and 10 × 150 / 50
// = 30 s, shown as "0:00:30 left". When no step is done, or all of them are, "--:--:-- left" is
// shown instead.
std::string progressText(int64_t done, int64_t total, double seconds, int64_t stepBytes) {
    const double percent =
        total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 0.0;
    const double rate =
        seconds > 0 ? static_cast<double>(done) * static_cast<double>(stepBytes) / seconds : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%5.1f%%  %8.1f MB/s  ", percent, rate / 1e6);
    std::string out = text;
    if (done > 0 && done < total) {
        out += clockText(seconds * static_cast<double>(total - done) / static_cast<double>(done)) +
               " left";
    } else {
        out += "--:--:-- left";
    }
    return out;
}

bool isTerminal(const std::ostream& err) {
    // The stream is compared by identity with std::cerr, so any other stream counts as no terminal
    // even if it writes to one.
    return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

}  // namespace sectorama::cli
