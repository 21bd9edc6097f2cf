// SPDX-License-Identifier: GPL-3.0-or-later
// The built worker on virtual machines: each run through it shows the window exactly what the
// same run in-process shows (lines, statuses, boxes, progress, result, the bytes it wrote),
// Abort and questions included; a worker killed mid-run leaves the window with a failed run and
// its box, and the next run starts a new worker; a window killed mid-run leaves the worker to
// end the run as an Abort does, with its rescue map.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "device/device_paths.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"
#include "support/temp_dir.h"
#include "worker/local_tasks.h"
#include "worker/task_choice.h"
#include "worker/task_codec.h"
#include "worker/worker_tasks.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

WorkerTasks workerOn(const std::filesystem::path& machine) {
    return WorkerTasks(workerCommand(SECTORAMA_WORKER_PATH, machine.string()));
}

// One machine: disk 0 holds volume c: (a small FAT, sector 100 unreadable) and gets copied to
// disk 1; the image file image.RAWC (its block 3 unreadable) is restored onto c:.
void buildMachine(const std::filesystem::path& dir) {
    MachineBuilder m(dir);
    m.addDisk(0, 64 + 1000, {{0x06, 64, 1000}}, {{"unreadable", "164"}});
    m.addDisk(1, 64 + 1000);
    m.addPartitionVolume('c', 0, 1);
    m.addFile("image", "image.RAWC", {{"unreadable", "200"}});
    m.write();
    // c: holds a pattern; the disk's MBR stays.
    test::writePatternImage(dir / "pattern", 1000, 1000);
    test::writeAt(m.diskImage(0), 64 * 512, readAt(dir / "pattern", 0, 1000 * 512));
    test::writePatternImage(dir / "image.RAWC", 1000, 1000);
    test::writeFatAllocation(dir / "image.RAWC", 1000, 1000);
}

MapRequest fixedMap() {
    MapRequest map;
    map.origin.window = "a window";
    return map;
}

using RequestFor = std::function<RunRequest(Platform&, const std::filesystem::path&)>;

struct Seen {
    std::vector<std::string> lines, statuses, boxes;
    std::vector<bool> running;
    int64_t progressMax = 0, progress = 0;
    std::vector<uint8_t> outcome;
};

// Runs the request on `tasks` with a view and boxes that record it; `hook` may change them first.
Seen runWith(Tasks& tasks, Platform& platform, const std::filesystem::path& dir,
             const RequestFor& request,
             const std::function<void(RecordingView&, ScriptedMessages&)>& hook) {
    RecordingView view;
    ScriptedMessages messages;
    if (hook) hook(view, messages);
    const RunOutcome outcome = performRun(tasks, messages, view, request(platform, dir));
    Seen seen{view.lines,
              view.statuses,
              messages.texts(),
              view.running,
              view.progressMax,
              view.progressValue,
              worker::encodeRunOutcome(outcome)};
    // Paths name the machine's folder, which differs between the twins.
    for (std::string& line : seen.lines) {
        if (const size_t at = line.find(dir.string()); at != std::string::npos)
            line.replace(at, dir.string().size(), "DIR");
    }
    return seen;
}

struct Case {
    const char* name;
    RequestFor request;
    std::function<void(RecordingView&, ScriptedMessages&)> hook;
    std::vector<const char*> files;  // what the run wrote, compared byte for byte
};

std::vector<Case> cases() {
    return {
        {"create image, a sector lost",
         [](Platform&, const std::filesystem::path& dir) -> RunRequest {
             ImageCreationPlan plan{"c:", ImageKind::Complete, ImageSizes{1000, 900},
                                    VolumeKind::Fat, (dir / "c.RAWC").string()};
             return CreateImageRun{plan, fixedMap()};
         },
         {},
         {"c.RAWC", "disks/disk0.img"}},
        {"restore, a block of the image unreadable",
         [](Platform& platform, const std::filesystem::path& dir) -> RunRequest {
             RestorePlan plan;
             plan.destination.drive = "c:";
             plan.destination.volume = platform.identify(volumePath("c:"));
             plan.destination.kind = VolumeKind::Fat;
             plan.destination.fileSystemSectors = 1000;
             plan.image = {(dir / "image.RAWC").string(), 1000 * 512, VolumeKind::Fat, 1000};
             return RestoreImageRun{plan};
         },
         {},
         {"disks/disk0.img"}},
        {"restore aborted in the box of its unreadable block",
         [](Platform& platform, const std::filesystem::path& dir) -> RunRequest {
             RestorePlan plan;
             plan.destination.drive = "c:";
             plan.destination.volume = platform.identify(volumePath("c:"));
             plan.image = {(dir / "image.RAWC").string(), 1000 * 512, VolumeKind::Fat, 1000};
             return RestoreImageRun{plan};
         },
         [](RecordingView& view, ScriptedMessages& messages) {
             messages.onShow = [&view](const test::ShownMessage& shown) {
                 if (shown.text == kBlockReadErrorBox) view.abortField = true;
             };
         },
         {"disks/disk0.img"}},
        {"disk copy",
         [](Platform& platform, const std::filesystem::path&) -> RunRequest {
             CopyPlan plan{"0", "1", platform.identify(diskPath("0")),
                           platform.identify(diskPath("1")), 64 + 1000};
             return CopyDiskRun{plan, fixedMap()};
         },
         {},
         {"disks/disk1.img"}},
        {"full surface test, read/write, blocks of 16",
         [](Platform&, const std::filesystem::path&) -> RunRequest {
             SurfaceTestSettings settings{SurfaceTestKind::Full, true, 16, "0", {}};
             return SurfaceTestRun{settings, 64 + 1000};
         },
         {},
         {"disks/disk0.img"}},
    };
}

TEST(WorkerProcess, ARunThroughTheWorkerShowsWhatTheSameRunInProcessShows) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir local, remote;
        buildMachine(local.path());
        buildMachine(remote.path());
        VirtualLoad loaded = loadVirtualMachine(local.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        LocalTasks inProcess(*loaded.platform);
        const Seen expected = runWith(inProcess, *loaded.platform, local.path(), c.request, c.hook);

        // The worker's request is made on its own machine (the identities name its files).
        VirtualLoad remoteMachine = loadVirtualMachine(remote.path().string());
        ASSERT_TRUE(remoteMachine.platform);
        WorkerTasks tasks = workerOn(remote.path());
        const Seen seen = runWith(tasks, *remoteMachine.platform, remote.path(), c.request, c.hook);

        EXPECT_EQ(seen.lines, expected.lines);
        EXPECT_EQ(seen.statuses, expected.statuses);
        EXPECT_EQ(seen.boxes, expected.boxes);
        EXPECT_EQ(seen.running, expected.running);
        EXPECT_EQ(seen.progressMax, expected.progressMax);
        EXPECT_EQ(seen.progress, expected.progress);
        EXPECT_EQ(seen.outcome, expected.outcome);
        EXPECT_FALSE(expected.lines.empty());
        for (const char* file : c.files) {
            const auto size = std::filesystem::file_size(local.path() / file);
            EXPECT_EQ(readAt(remote.path() / file, 0, size), readAt(local.path() / file, 0, size))
                << file;
        }
    }
}

RequestFor restoreRequest() {
    return cases()[1].request;
}

TEST(WorkerProcess, AWorkerKilledMidRunLeavesAFailedRunAndTheNextRunGetsANewOne) {
    TempDir dir;
    buildMachine(dir.path());
    VirtualLoad machine = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(machine.platform);
    WorkerTasks tasks = workerOn(dir.path());
    RecordingView view;
    ScriptedMessages messages;
    pid_t killed = -1;
    // In the box of block 4, the worker waiting for its answer.
    messages.onShow = [&](const test::ShownMessage& shown) {
        if (shown.text != kBlockReadErrorBox) return;
        killed = tasks.workerPid();
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
    };
    const RunRequest request = restoreRequest()(*machine.platform, dir.path());
    const RunOutcome outcome = performRun(tasks, messages, view, request);
    ASSERT_TRUE(std::holds_alternative<OperationRun>(outcome));
    EXPECT_TRUE(std::get<OperationRun>(outcome).failed);
    EXPECT_FALSE(std::get<OperationRun>(outcome).transfer);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{kBlockReadErrorBox, kWorkerStopped}));
    // The window is usable again: buttons back, abort field empty, "Ready.".
    EXPECT_EQ(view.running, (std::vector<bool>{true, false}));
    EXPECT_EQ(view.statuses.back(), "Ready.");

    RecordingView again;
    ScriptedMessages answers;
    const RunOutcome second = performRun(tasks, answers, again, request);
    EXPECT_NE(tasks.workerPid(), killed);
    ASSERT_TRUE(std::get<OperationRun>(second).transfer);
    EXPECT_EQ(std::get<OperationRun>(second).transfer->blocksNotRead, 1);
    EXPECT_FALSE(std::get<OperationRun>(second).failed);
}

// The window's process is a child that runs a long create image through the worker and stops
// reading once the copy has begun; killing it leaves the worker (its child, reaped here as the
// subreaper) to see the connection end, abort, keep the map of what it copied and exit.
TEST(WorkerProcess, AWindowKilledMidRunLeavesTheRunsMapAndTheWorkerEnds) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TempDir dir;
    MachineBuilder m(dir.path());
    const auto volume = dir.path() / "big.img";
    const int64_t sectors = int64_t(1) << 21;  // 1 GiB, sparse: a run of 32,768 blocks
    std::ofstream(volume).close();
    std::filesystem::resize_file(volume, uint64_t(sectors) * 512);
    m.addImageVolume('c', volume);
    m.write();
    const std::string image = (dir.path() / "c.RAWC").string();

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t window = ::fork();
    ASSERT_GE(window, 0);
    if (window == 0) {
        ::close(ready[0]);
        WorkerTasks tasks = workerOn(dir.path());
        RecordingView view;
        ScriptedMessages messages;
        view.onLog = [&](const std::string& line) {
            if (line.rfind("Blocks to read:", 0) != 0) return;
            const pid_t worker = tasks.workerPid();
            (void)!::write(ready[1], &worker, sizeof worker);
            ::pause();
        };
        ImageCreationPlan plan{"c:", ImageKind::Complete, ImageSizes{sectors, sectors},
                               VolumeKind::Fat, image};
        tasks.createImage(messages, view, plan, fixedMap());
        ::_exit(3);
    }
    ::close(ready[1]);
    pid_t worker = -1;
    ASSERT_EQ(::read(ready[0], &worker, sizeof worker), ssize_t(sizeof worker));
    ::close(ready[0]);
    ASSERT_EQ(::kill(window, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(window, &status, 0), window);
    ASSERT_EQ(::waitpid(worker, &status, 0), worker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // No older image: the aborted run's partial image took the name, with its map, which says
    // what was copied and what was never tried.
    std::ifstream mapFile(image + ".map");
    ASSERT_TRUE(mapFile) << "no map beside the image";
    const std::string map{std::istreambuf_iterator<char>(mapFile), {}};
    EXPECT_NE(map.find("  +\n"), std::string::npos) << map;
    EXPECT_NE(map.find("  ?\n"), std::string::npos) << map;
    EXPECT_LT(std::filesystem::file_size(image), uint64_t(sectors) * 512);
}

// A root worker works only in a folder that no other user could have changed.
TEST(WorkerProcess, ARootWorkerRefusesAMachineFolderOthersMayWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a user's worker works in any folder";
    TempDir dir;
    buildMachine(dir.path());
    VirtualLoad machine = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(machine.platform);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    WorkerTasks tasks = workerOn(dir.path());
    RecordingView view;
    ScriptedMessages messages;
    const RunOutcome outcome =
        performRun(tasks, messages, view, cases()[0].request(*machine.platform, dir.path()));
    EXPECT_TRUE(std::get<OperationRun>(outcome).failed);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"The disk worker runs as root and does not work in the "
                                       "machine folder " +
                                       dir.path().string() + ": another user could change it."});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.RAWC"));
}

}  // namespace
}  // namespace sectorama
