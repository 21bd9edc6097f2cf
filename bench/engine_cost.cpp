// SPDX-License-Identifier: GPL-3.0-or-later
// What two of the engine's duties cost it, each measured as the same image creation of a volume
// with and without the duty, alternating which goes first, in one run: flushing the target every
// 64 MiB (against only the closing flush), and the image's SHA-256 with its rescue map (against
// neither). Not run by CI; bench/transfer builds and starts it.
//   bench_engine_cost MACHINE_DIR OUT_FILE ROUNDS     a virtual machine's c:, in the page cache
//   bench_engine_cost --drive X: OUT_FILE ROUNDS      a real volume, caches dropped before each
//                                                     run (root)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/open_modes.h"
#include "platform/linux/linux_platform.h"
#include "platform/virtual/virtual_platform.h"
#include "rescue/map_recorder.h"
#include "rescue/sha256.h"
#include "transfer/transfer_configs.h"
#include "transfer/transfer_engine.h"

namespace {

using namespace sectorama;

class QuietView final : public OperationView {
  public:
    void log(const std::string&) override {}
    void status(const std::string&) override {}
    void setProgressMax(int64_t) override {}
    void setProgress(int64_t value) override { value_ = value; }
    int64_t progress() const override { return value_; }
    void pump() override {}
    bool abortRequested() const override { return false; }
    void clearAbort() override {}
    void setRunning(bool) override {}

  private:
    int64_t value_ = 0;
};

class QuietMessages final : public Messages {
  public:
    MsgAnswer show(const std::string&, MsgIcon, const std::string&, MsgButtons) override {
        return MsgAnswer::Ok;
    }
};

// How one timed run differs from the others.
struct Variant {
    int64_t flushInterval = kFlushIntervalBlocks;  // 0 = only at the end
    bool checksumAndMap = false;
};

// Where the runs read from.
struct Source {
    std::string drive = "c:";
    bool cold = false;  // caches dropped before each run, instead of the volume read into them
};

bool dropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    return static_cast<bool>(drop.flush());
}

// A virtual machine that hands freed memory back to its host makes the first touch of such a page
// cost a fault in the host; touching and freeing the same 3 GiB before every run leaves pages
// that are really there for whichever variant runs next.
void settleMemory() {
    std::vector<uint8_t> touched(std::size_t{3072} << 20, uint8_t{1});
    if (touched.back() != 1) std::abort();
}

// Seconds for one complete image of the source into outFile; negative when the run failed.
double timedRun(Platform& platform, const Source& source, const std::string& outFile,
                const Variant& variant) {
    std::filesystem::remove(outFile);
    if (source.cold && !dropCaches()) return -1;
    OpenResult volume = openDevice(platform, R"(\\.\)" + source.drive, OpenMode::modeRead);
    OpenResult image = openDevice(platform, outFile, OpenMode::modeImageCreate);
    if (!volume.ok() || !image.ok()) return -1;
    const auto bytes = volume.handle->size();
    // The same warm cache for every run: the volume is read once before it is timed.
    std::vector<uint8_t> buffer(1 << 20);
    for (uint64_t at = 0; !source.cold && bytes && at < *bytes; at += buffer.size()) {
        volume.handle->seek(at);
        volume.handle->read(buffer);
    }
    settleMemory();
    TransferConfig config = imageCreationConfig({});
    config.flushIntervalBlocks = variant.flushInterval;
    MapRecorder map(bytes.value_or(0));
    Sha256 hash;
    if (variant.checksumAndMap) {
        config.map = &map;
        config.hash = &hash;
    }
    QuietView view;
    QuietMessages messages;
    const auto start = std::chrono::steady_clock::now();
    const TransferResult result =
        runTransfer(config, planTransfer(static_cast<int64_t>(bytes.value_or(0) / kSectorBytes)),
                    *volume.handle, *image.handle, view, messages);
    if (variant.checksumAndMap && !hash.finish()) return -1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.clean() ? took.count() : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The faster of two runs; negative when either failed.
double faster(double a, double b) {
    return a <= 0 || b <= 0 ? -1 : std::min(a, b);
}

// Rounds of `with` against `without`; prints each round's times and the median ratio of with to
// without. False when a run failed. Each round runs with, without, without, with and keeps each
// variant's faster run: on this kind of machine every other run can be slow whatever it does (a
// host reclaiming memory), and this way each variant gets one run in each place.
bool compare(Platform& platform, const Source& source, const std::string& out, int rounds,
             const char* title, const Variant& with, const Variant& without) {
    std::vector<double> ratios;
    std::vector<double> withTimes;
    std::vector<double> withoutTimes;
    std::printf("\n%s\n%-6s %12s %12s %8s\n", title, "round", "with s", "without s", "ratio");
    for (int r = 1; r <= rounds; ++r) {
        const double firstWith = timedRun(platform, source, out, with);
        const double firstWithout = timedRun(platform, source, out, without);
        const double withoutSeconds =
            faster(firstWithout, timedRun(platform, source, out, without));
        const double withSeconds = faster(firstWith, timedRun(platform, source, out, with));
        if (withSeconds <= 0 || withoutSeconds <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return false;
        }
        ratios.push_back(withSeconds / withoutSeconds);
        withTimes.push_back(withSeconds);
        withoutTimes.push_back(withoutSeconds);
        std::printf("%-6d %12.3f %12.3f %8.3f\n", r, withSeconds, withoutSeconds,
                    withSeconds / withoutSeconds);
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("median time ratio (with / without): %.3f  (spread %.3f .. %.3f)\n", median(ratios),
                sorted.front(), sorted.back());
    // Noise on a shared machine only ever adds time: the fastest runs are the other comparison.
    std::printf("fastest with / fastest without: %.3f\n",
                *std::min_element(withTimes.begin(), withTimes.end()) /
                    *std::min_element(withoutTimes.begin(), withoutTimes.end()));
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool real = argc == 5 && std::string(argv[1]) == "--drive";
    if (argc != 4 && !real) {
        std::fprintf(stderr,
                     "usage: bench_engine_cost MACHINE_DIR OUT_FILE ROUNDS\n"
                     "       bench_engine_cost --drive X: OUT_FILE ROUNDS\n");
        return 2;
    }
    Source source;
    std::unique_ptr<Platform> platform;
    if (real) {
        source = {argv[2], true};
        platform = makeLinuxPlatform();
    } else {
        VirtualLoad loaded = loadVirtualMachine(argv[1]);
        if (!loaded.platform) {
            std::fprintf(stderr, "%s\n", loaded.error.c_str());
            return 1;
        }
        platform = std::move(loaded.platform);
    }
    const std::string out = argv[real ? 3 : 2];
    const int rounds = std::max(1, std::atoi(argv[real ? 4 : 3]));
    const bool ran =
        compare(*platform, source, out, rounds,
                "Flush every 64 MiB against only at the end:", {kFlushIntervalBlocks, false},
                {0, false}) &&
        compare(*platform, source, out, rounds,
                "SHA-256 of the image and its rescue map against neither (target: <= 1.05):",
                {kFlushIntervalBlocks, true}, {kFlushIntervalBlocks, false});
    std::filesystem::remove(out);
    return ran ? 0 : 1;
}
