// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fusefat_mount.h"

#include <chrono>

#include "support/fuse_mount.h"
#include "support/run_tool.h"

namespace sectorama::test {

namespace fs = std::filesystem;

// The checks run in order and the first gap found is the answer; an empty string means every check
// passed.
std::string missingFuseFat() {
    if (!haveTool("fusefat")) return "fusefat is not installed (Debian: fusefat)";
    if (!haveTool("fusermount") && !haveTool("fusermount3"))
        return "fusermount is not installed (Debian: fuse3)";
    if (!fs::exists("/dev/fuse")) return "/dev/fuse is missing";
    if (!isRoot()) return "mounting with fusefat needs root here";
    return {};
}

FuseFatMount::FuseFatMount(const fs::path& image, fs::path dir, bool writable)
    : dir_(std::move(dir)) {
    fs::create_directories(dir_);
    // Canonicalized so that its text matches how listedInMountTable finds it in
    // /proc/self/mountinfo.
    dir_ = fs::canonical(dir_);
    const std::vector<std::string> argv{"fusefat",      "-f",         "-o", writable ? "rw+" : "ro",
                                        image.string(), dir_.string()};
    // With -f, runTool blocks for the daemon's whole life. The thread stores the exit code and
    // output before setting the atomic ended_, so a reader that sees ended_ or has joined sees
    // both.
    daemon_ = std::thread([this, argv] {
        const ToolResult r = runTool(argv);
        exitCode_ = r.exitCode;
        output_ = r.output;
        ended_ = true;
    });
    // The mount appears in the table once the daemon serves it; a daemon that ends first failed.
    // Bounded so that a daemon that hangs cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
        if (listedInMountTable(dir_)) {
            mounted_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached when the daemon ended early or the 30 s deadline passed. unmount joins the thread,
    // so output_ is complete when copied into problem_.
    unmount();
    problem_ = "fusefat did not mount " + image.string() + ": " + output_;
}

bool FuseFatMount::unmount() {
    // After a first unmount the thread is no longer joinable, so later calls, including the
    // destructor's, just repeat the stored result.
    if (!daemon_.joinable()) return exitCode_ == 0;
    // A daemon that already ended needs no fusermount; it is only joined.
    if (!ended_) unmountFuse(dir_);
    daemon_.join();
    mounted_ = false;
    return exitCode_ == 0;
}

FuseFatMount::~FuseFatMount() {
    unmount();
}

}  // namespace sectorama::test
