// What two of the engine's duties cost it, each measured as the same image creation of a virtual
// machine's volume c: with and without the duty, alternating which goes first, in one run:
// flushing the target every 64 MiB (against only the closing flush), and the image's SHA-256 with
// its rescue map (against neither). Not run by CI; bench/transfer builds and starts it.
//   bench_engine_cost MACHINE_DIR OUT_FILE ROUNDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/open_modes.h"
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

// Seconds for one complete image of c: into outFile; negative when the run failed.
double timedRun(Platform& platform, const std::string& outFile, const Variant& variant) {
    std::filesystem::remove(outFile);
    OpenResult volume = openDevice(platform, R"(\\.\c:)", OpenMode::modeRead);
    OpenResult image = openDevice(platform, outFile, OpenMode::modeImageCreate);
    if (!volume.ok() || !image.ok()) return -1;
    const auto bytes = volume.handle->size();
    // The same warm cache for every run: the volume is read once before it is timed.
    std::vector<uint8_t> buffer(1 << 20);
    for (uint64_t at = 0; bytes && at < *bytes; at += buffer.size()) {
        volume.handle->seek(at);
        volume.handle->read(buffer);
    }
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

// Rounds of `with` against `without`, alternating which goes first; prints each round's times and
// the median ratio of with to without. False when a run failed.
bool compare(Platform& platform, const std::string& out, int rounds, const char* title,
             const Variant& with, const Variant& without) {
    std::vector<double> ratios;
    std::printf("\n%s\n%-6s %12s %12s %8s\n", title, "round", "with s", "without s", "ratio");
    for (int r = 1; r <= rounds; ++r) {
        double withSeconds = 0;
        double withoutSeconds = 0;
        if (r % 2 != 0) {
            withSeconds = timedRun(platform, out, with);
            withoutSeconds = timedRun(platform, out, without);
        } else {
            withoutSeconds = timedRun(platform, out, without);
            withSeconds = timedRun(platform, out, with);
        }
        if (withSeconds <= 0 || withoutSeconds <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return false;
        }
        ratios.push_back(withSeconds / withoutSeconds);
        std::printf("%-6d %12.3f %12.3f %8.3f\n", r, withSeconds, withoutSeconds,
                    withSeconds / withoutSeconds);
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("median time ratio (with / without): %.3f  (spread %.3f .. %.3f)\n", median(ratios),
                sorted.front(), sorted.back());
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_engine_cost MACHINE_DIR OUT_FILE ROUNDS\n");
        return 2;
    }
    VirtualLoad loaded = loadVirtualMachine(argv[1]);
    if (!loaded.platform) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        return 1;
    }
    const std::string out = argv[2];
    const int rounds = std::max(1, std::atoi(argv[3]));
    const bool ran =
        compare(*loaded.platform, out, rounds,
                "Flush every 64 MiB against only at the end:", {kFlushIntervalBlocks, false},
                {0, false}) &&
        compare(*loaded.platform, out, rounds,
                "SHA-256 of the image and its rescue map against neither (target: <= 1.05):",
                {kFlushIntervalBlocks, true}, {kFlushIntervalBlocks, false});
    std::filesystem::remove(out);
    return ran ? 0 : 1;
}
