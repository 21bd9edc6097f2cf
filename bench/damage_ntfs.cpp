// SPDX-License-Identifier: GPL-3.0-or-later
// Times the NTFS damaged-files walk on an image file with scattered unreadable sectors.
//   bench_damage_ntfs IMAGE [BAD_SECTORS] [SEED] [--list]
// The bad sectors are spread evenly at random over the image (the image itself is not changed:
// the walk trusts the map, not the bytes). Prints the time of each of three runs and a summary.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "damage/damage_report.h"

namespace {

// ImageBytes serves the volume's bytes from the image file through one read-only descriptor that
// the destructor closes; the constructor cannot fail, so callers check ok() before any read.
class ImageBytes : public sectorama::VolumeBytes {
  public:
    explicit ImageBytes(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~ImageBytes() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // pread ignores the descriptor's file offset, so moving it to the end here does not disturb
    // later reads.
    int64_t size() const override { return ::lseek(fd_, 0, SEEK_END); }
    // Loops because pread may return fewer bytes than asked; a return of 0 (end of file) or -1
    // (error) fails the whole read instead of leaving part of out unfilled.
    bool read(int64_t offset, std::span<uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_damage_ntfs IMAGE [BAD_SECTORS] [SEED] [--list]\n");
        return 2;
    }
    ImageBytes image(argv[1]);
    if (!image.ok()) {
        std::perror(argv[1]);
        return 1;
    }
    // Defaults are 300 bad sectors and seed 1; the same seed draws the same sectors, so runs on
    // one image can be compared.
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 300;
    const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
    const bool list = argc > 4 && std::string(argv[4]) == "--list";
    std::mt19937_64 random(seed);
    // Sectors are drawn from 1 to size/512 − 2, so the first and last sectors never go bad: a 1
    // MiB image has 2048 sectors and draws from 1 to 2046. The same sector can be drawn twice.
    std::uniform_int_distribution<int64_t> sector(1, image.size() / 512 - 2);
    std::vector<sectorama::ByteRange> ranges;
    for (long i = 0; i < count; ++i) {
        const int64_t at = sector(random) * 512;
        ranges.push_back({at, at + 512});
    }
    const sectorama::UnreadableBytes unreadable(std::move(ranges));
    sectorama::DamageReport report;
    // All three runs use the same map, and only the last run's report is kept for the summary.
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        report = sectorama::ntfsDamage(image, unreadable);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("run %d: %.3f s\n", run + 1, took.count());
    }
    std::printf("%zu damaged files, %zu structures, %zu problems%s%s\n", report.files.size(),
                report.structures.size(), report.problems.size(),
                report.failure.empty() ? "" : ", failure: ", report.failure.c_str());
    if (list) {
        for (const auto& f : report.files)
            std::printf("  %s [%d] %lld bytes%s%s\n", f.path.c_str(), static_cast<int>(f.part),
                        static_cast<long long>(f.unreadableBytes), f.note.empty() ? "" : " — ",
                        f.note.c_str());
        for (const auto& s : report.structures)
            std::printf("  structure %s: %lld bytes: %s\n", s.structure.c_str(),
                        static_cast<long long>(s.unreadableBytes), s.meaning.c_str());
        for (const auto& p : report.problems) std::printf("  problem: %s\n", p.c_str());
    }
    // Only a reported failure gives status 1; problems alone still exit 0.
    return report.failure.empty() ? 0 : 1;
}
