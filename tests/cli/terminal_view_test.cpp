// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <thread>

#include "cli/terminal_view.h"

namespace sectorama::cli {
namespace {

TEST(TerminalView, CtrlCBecomesTheAbortFieldAndTheMaskComesBack) {
    std::ostringstream err;
    {
        TerminalView view(err, false);
        EXPECT_FALSE(view.abortRequested());
        std::raise(SIGINT);  // blocked: waits in the view's signalfd instead of ending the test
        view.pump();
        EXPECT_TRUE(view.abortRequested());
        view.clearAbort();
        view.pump();
        EXPECT_FALSE(view.abortRequested());
        view.log("count = 2");
    }
    EXPECT_EQ(err.str(), "count = 2\n");
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGINT));
}

TEST(TerminalView, AWaitPastASecondIsSaidOncePerWait) {
    std::ostringstream err;
    TerminalView view(err, false);
    const std::string said = "sectorama-cli: waiting for exclusive access to the device ...\n";
    for (int64_t ms : {250, 500, 750, 1000}) view.waiting(ms);
    EXPECT_EQ(err.str(), "");
    for (int64_t ms : {1250, 1500, 5250}) view.waiting(ms);
    EXPECT_EQ(err.str(), said);
    view.log("Drive was succesfully locked for exclusive access = False");
    for (int64_t ms : {250, 1250}) view.waiting(ms);  // the next device's wait
    EXPECT_EQ(err.str(),
              said + "Drive was succesfully locked for exclusive access = False\n" + said);
}

// While a read keeps the run waiting (the engine idles the view), Ctrl-C and a polite kill are
// taken at once, and the progress line stays alive and says how long the disk has kept it.
TEST(TerminalView, AStuckReadKeepsTheProgressLineAliveAndTakesCtrlC) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::ostringstream err;
        TerminalView view(err, true);
        view.setProgressMax(100);
        view.setProgress(10);
        view.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        view.idle();
        EXPECT_NE(err.str().find("waiting for the disk (1 s)"), std::string::npos) << err.str();
        EXPECT_FALSE(view.abortRequested());
        std::raise(signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        view.idle();
        EXPECT_TRUE(view.abortRequested());
    }
}

TEST(TerminalView, ProgressText) {
    EXPECT_EQ(progressText(0, 100, 0.0), "  0.0%       0.0 MB/s  --:--:-- left");
    EXPECT_EQ(progressText(25, 100, 2.0), " 25.0%       0.4 MB/s  0:00:06 left");
    EXPECT_EQ(progressText(32768, 65536, 10.0), " 50.0%     107.4 MB/s  0:00:10 left");
    EXPECT_EQ(progressText(100, 100, 3.0).substr(0, 6), "100.0%");
    // Steps of another size than a TransferBlock: the surface test's blocks of 1 sector, and the
    // quick test's passes of two 64 KiB pieces.
    EXPECT_EQ(progressText(1000000, 2000000, 1.0, 512), " 50.0%     512.0 MB/s  0:00:01 left");
    EXPECT_EQ(progressText(5000, 10000, 5.0, 131072), " 50.0%     131.1 MB/s  0:00:05 left");
}

}  // namespace
}  // namespace sectorama::cli
