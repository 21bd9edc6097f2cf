// What flushing the target every 64 MiB costs the transfer engine: the same image creation of a
// virtual machine's volume c: with the periodic flush and with only the closing one, alternating
// which goes first, in one run. Not run by CI; bench/transfer builds and starts it.
//   bench_flush_cost MACHINE_DIR OUT_FILE ROUNDS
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

// Seconds for one complete image of c: into outFile, flushed every `interval` blocks (0 = only at
// the end); negative when the run failed.
double timedRun(Platform& platform, const std::string& outFile, int64_t interval) {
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
    config.flushIntervalBlocks = interval;
    QuietView view;
    QuietMessages messages;
    const auto start = std::chrono::steady_clock::now();
    const TransferResult result =
        runTransfer(config, planTransfer(static_cast<int64_t>(bytes.value_or(0) / kSectorBytes)),
                    *volume.handle, *image.handle, view, messages);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.clean() ? took.count() : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_flush_cost MACHINE_DIR OUT_FILE ROUNDS\n");
        return 2;
    }
    VirtualLoad loaded = loadVirtualMachine(argv[1]);
    if (!loaded.platform) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        return 1;
    }
    const std::string out = argv[2];
    const int rounds = std::max(1, std::atoi(argv[3]));
    std::vector<double> ratios;
    std::printf("\n%-6s %16s %16s %8s\n", "round", "every 64 MiB s", "at the end s", "ratio");
    for (int r = 1; r <= rounds; ++r) {
        double periodic = 0;
        double once = 0;
        if (r % 2 != 0) {
            periodic = timedRun(*loaded.platform, out, kFlushIntervalBlocks);
            once = timedRun(*loaded.platform, out, 0);
        } else {
            once = timedRun(*loaded.platform, out, 0);
            periodic = timedRun(*loaded.platform, out, kFlushIntervalBlocks);
        }
        if (periodic <= 0 || once <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        ratios.push_back(periodic / once);
        std::printf("%-6d %16.3f %16.3f %8.3f\n", r, periodic, once, periodic / once);
    }
    std::filesystem::remove(out);
    std::printf("median time ratio (flush every 64 MiB / only at the end): %.3f\n", median(ratios));
    return 0;
}
