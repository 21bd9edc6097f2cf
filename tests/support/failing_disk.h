// SPDX-License-Identifier: GPL-3.0-or-later
// A block device whose chosen sectors fail with EIO in the kernel, slowly, as a dying drive's do:
// the faildisk FUSE daemon serves an image file with bad byte ranges, and a loop device is
// attached over its file. Every request the daemon served is in its log, so a test can count
// failed reads and how often each sector was asked for. Torn down on every path: loop device,
// mount, daemon and temporary folder. Needs root, /dev/fuse, fusermount3 and losetup.
//
// A machine running udev may probe a new loop device (a few reads at its start and end): tests
// that count requests count those of the byte ranges they read, or clear the log first.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/loop_device.h"
#include "support/temp_dir.h"

namespace sectorama::test {

struct ByteRange {
    uint64_t begin = 0;
    uint64_t end = 0;  // exclusive
};

// Sectors first .. first + count - 1 of `sectorSize` bytes, as bytes.
ByteRange sectorRange(uint64_t first, uint64_t count, uint32_t sectorSize = 512);

struct FailingDiskOptions {
    std::vector<ByteRange> bad;  // a read that overlaps any of them fails whole
    uint32_t failDelayMs = 0;    // how long a failing read takes
    uint32_t goodDelayMs = 0;    // how long a good read takes
    bool healOnWrite = false;    // a wholly written bad sector (of sectorSize) reads again
    uint32_t sectorSize = 512;   // the loop device's logical sector size: 512 or 4096
    bool fsyncErofs = false;     // every fsync of the daemon's file fails with EROFS
};

// One request the daemon served, in the order served.
struct DiskRequest {
    bool write = false;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool ok = false;
    bool operator==(const DiskRequest&) const = default;
};

// Why a failing disk cannot be made here; empty when it can.
std::string missingFailingDiskSupport();

class FailingDisk {
  public:
    // `image` is served as it is and written to by writes to the device.
    FailingDisk(const std::filesystem::path& image, FailingDiskOptions options);
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // Why the device is not there (no support here, the daemon or losetup failed); empty when
    // it is.
    const std::string& problem() const { return problem_; }
    // The loop device, e.g. /dev/loop3; empty when there is none.
    const std::string& node() const;
    // The daemon's file the loop device is attached to.
    std::filesystem::path file() const { return mountDir_ / "disk"; }

    // The log as it stands (the daemon writes a line per request as it completes).
    std::vector<DiskRequest> requests() const;
    uint64_t failedReads() const;
    // Read requests that overlap [begin, end): how often these bytes were asked for.
    uint64_t readsTouching(uint64_t begin, uint64_t end) const;
    // Forgets the requests so far (setup reads, an earlier step).
    void clearLog();

    // Detaches the loop device, unmounts and reaps the daemon; its exit status (0 when it ended
    // cleanly, -1 when it had to be killed or never ran). The destructor does it too.
    int stop();

  private:
    bool startDaemon(const std::vector<std::string>& argv);
    bool waitForMount();
    int reapDaemon();

    TempDir temp_;
    std::filesystem::path mountDir_;
    std::filesystem::path log_;
    pid_t daemon_ = -1;
    std::unique_ptr<LoopDevice> loop_;
    std::string problem_;
};

}  // namespace sectorama::test
