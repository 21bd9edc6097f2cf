// SPDX-License-Identifier: GPL-3.0-or-later
// How long the damaged-files report takes on a large FAT32 volume. Builds the volume fast:
// mkfs.vfat makes an empty sparse image, then this program writes the folders, the files'
// directory entries (each with a long name) and both FATs itself; the files' data stays sparse.
// Marks a few hundred scattered sectors bad and times the report, read through the platform
// from the image file, cold, as the command line reads it. Not run by CI.
//   bench_damage_report FOLDER FILES [BAD_SECTORS]   e.g. /tmp/bench 1000000 300
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "damage/damage_text.h"
#include "damage/fat_directory.h"
#include "damage/fat_geometry.h"
#include "damage/volume_sources.h"
#include "platform/common/run_and_wait.h"
#include "platform/linux/linux_platform.h"

namespace {

using namespace sectorama;
namespace fs = std::filesystem;

// Each subfolder holds up to this many files: 2500 files give three folders of 1000, 1000 and 500.
constexpr uint64_t kFilesPerFolder = 1000;
// Written at the end of every cluster chain and into the reserved entry fat[1].
constexpr uint32_t kEnd = 0x0FFFFFFF;

// Stores the low `bytes` bytes of value at `at`, least significant first, as FAT fields are
// stored; b must already hold at + bytes bytes.
void put(std::vector<uint8_t>& b, std::size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A folder's entries being written: a long name (ASCII) and its short entry.
struct FolderBytes {
    std::vector<uint8_t> bytes;
    // Long-name slots go before their short entry, highest part first; only that first slot
    // carries 0x40. A 38-character name needs (38 + 12) / 13 = 3 slots, numbered 3, 2, 1. Each
    // slot holds the short name's checksum, which ties it to the entry that follows.
    void add(const std::string& longName, const std::string& shortName11, bool folder,
             uint32_t cluster, uint32_t size) {
        std::array<uint8_t, 11> name{};
        std::copy(shortName11.begin(), shortName11.end(), name.begin());
        const uint8_t sum = shortNameChecksum(name);
        const std::size_t parts = (longName.size() + 12) / 13;
        // Byte offsets of the 13 two-byte name characters within one long-name slot.
        static const int units[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (std::size_t p = parts; p >= 1; --p) {
            std::vector<uint8_t> e(32, 0);
            e[0] = static_cast<uint8_t>(p | (p == parts ? 0x40 : 0));
            e[11] = 0x0F;
            e[13] = sum;
            for (std::size_t i = 0; i < 13; ++i) {
                const std::size_t at = (p - 1) * 13 + i;
                // After the name comes one 0 terminator and then 0xFFFF padding; a name whose
                // length is a multiple of 13 gets neither. Each character is widened from a single
                // byte, which is why names must be ASCII.
                const uint16_t unit = at < longName.size()    ? static_cast<uint8_t>(longName[at])
                                      : at == longName.size() ? 0
                                                              : 0xFFFF;
                put(e, static_cast<std::size_t>(units[i]), unit, 2);
            }
            bytes.insert(bytes.end(), e.begin(), e.end());
        }
        shortEntry(name, folder, cluster, size);
    }
    // Attribute 0x10 marks a folder and 0x20 a file; the first cluster is split into its high half
    // at offset 20 and its low half at 26, and the size goes at 28.
    void shortEntry(const std::array<uint8_t, 11>& name, bool folder, uint32_t cluster,
                    uint32_t size) {
        std::vector<uint8_t> e(32, 0);
        std::copy(name.begin(), name.end(), e.begin());
        e[11] = folder ? 0x10 : 0x20;
        put(e, 20, cluster >> 16, 2);
        put(e, 26, cluster & 0xFFFF, 2);
        put(e, 28, size, 4);
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
};

// Pads "." or ".." with spaces to the 11-byte short name of a folder's self and parent entries.
std::array<uint8_t, 11> dotName(const char* dots) {
    std::array<uint8_t, 11> n;
    n.fill(' ');
    for (std::size_t i = 0; dots[i] != '\0'; ++i) n[i] = static_cast<uint8_t>(dots[i]);
    return n;
}

// Clusters are handed out in rising order from next and never freed, so once building is done next
// marks the end of the used area.
struct Builder {
    FatGeometry g;
    std::vector<uint32_t> fat;
    uint32_t next = 3;  // cluster 2 is the root's
    std::FILE* image = nullptr;

    // A chain of `count` clusters from `next` on, every seventh file's split in two pieces.
    uint32_t allocate(uint64_t count, bool split) {
        const uint32_t first = next;
        uint32_t previous = 0;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t c = next++;
            // At the middle cluster the chain skips ahead: count 3 from next = 10 gives the chain
            // 10, 17, 18, and clusters 11 to 16 stay free.
            if (split && i == count / 2) c = next += 5, c = next++;  // a hole: fragmented
            if (previous != 0) fat[previous] = c;
            previous = c;
        }
        fat[previous] = kEnd;
        return first;
    }
    // Follows the in-memory FAT from first and writes one cluster per step, the last one possibly
    // short; the chain must already be allocated and long enough for bytes.
    void writeChain(uint32_t first, const std::vector<uint8_t>& bytes) {
        uint32_t c = first;
        for (std::size_t at = 0; at < bytes.size();
             at += static_cast<std::size_t>(g.clusterBytes)) {
            std::fseek(image, g.clusterOffset(c), SEEK_SET);
            std::fwrite(
                bytes.data() + at, 1,
                std::min<std::size_t>(static_cast<std::size_t>(g.clusterBytes), bytes.size() - at),
                image);
            c = fat[c];
        }
    }
    // Rounds up to whole clusters with a minimum of one; with 4096-byte clusters, 0 or 1 byte
    // gives 1 and 4097 gives 2.
    uint64_t clustersFor(std::size_t bytes) const {
        return std::max<uint64_t>(1, (bytes + static_cast<uint64_t>(g.clusterBytes) - 1) /
                                         static_cast<uint64_t>(g.clusterBytes));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_damage_report FOLDER FILES [BAD_SECTORS]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const uint64_t files = std::strtoull(argv[2], nullptr, 10);
    const int badCount = argc > 3 ? std::atoi(argv[3]) : 300;
    fs::create_directories(folder);
    const fs::path imagePath = folder / "bench-fat32.img";
    fs::remove(imagePath);
    // 4 KiB clusters; files of 1 to 3 clusters and their folders, with room to spare.
    const uint64_t clusters = files * 3 + files / kFilesPerFolder * 40 + 100000;
    // The size in KiB is 4 per cluster, plus room for two FATs of 4 bytes per cluster, plus 4096
    // spare. For 1,000,000 files: clusters = 3,140,000 and kib = 12,560,000 + 24,531 + 4096 =
    // 12,588,627.
    const uint64_t kib = clusters * 4 + clusters * 8 / 1024 + 4096;
    const auto started = std::chrono::steady_clock::now();
    // -C creates the image file of the given KiB, -F 32 makes it FAT32 and -s 8 gives 8 sectors
    // per cluster.
    const ProgramResult made = runAndWait(
        {"mkfs.vfat", "-C", "-F", "32", "-s", "8", imagePath.string(), std::to_string(kib)});
    if (made.exitCode != 0) {
        std::fprintf(stderr, "mkfs.vfat failed: %s\n", made.output.c_str());
        return 1;
    }
    Builder b;
    b.image = std::fopen(imagePath.c_str(), "r+b");
    std::vector<uint8_t> boot(512);
    if (std::fread(boot.data(), 1, boot.size(), b.image) != boot.size()) return 1;
    b.g = *fatGeometry(boot);
    // The FAT is built in memory with one entry per cluster; entries left at 0 are free clusters,
    // which includes every cluster in a split file's gap.
    b.fat.assign(b.g.endCluster, 0);
    b.fat[0] = 0x0FFFFFF8;
    b.fat[1] = kEnd;
    // The fixed seed draws the same file sizes and bad sectors on every run.
    std::mt19937 rng(1);
    FolderBytes root;
    const uint64_t folders = (files + kFilesPerFolder - 1) / kFilesPerFolder;
    std::vector<ByteRange> fileData;  // where files' data lies, for choosing bad sectors
    for (uint64_t f = 0; f < folders; ++f) {
        FolderBytes sub;
        // The last folder takes whatever remains.
        const uint64_t inHere = std::min(kFilesPerFolder, files - f * kFilesPerFolder);
        // The folder's size is known before its files: entries of 4 slots each, dots, an end.
        const std::size_t folderBytes = (inHere * 4 + 3) * 32;
        // The folder's chain is allocated before its files', so it is never split and lies just
        // before its files' data.
        const uint32_t folderCluster = b.allocate(b.clustersFor(folderBytes), false);
        sub.shortEntry(dotName("."), true, folderCluster, 0);
        // A ".." cluster of 0 points to the root.
        sub.shortEntry(dotName(".."), true, 0, 0);
        for (uint64_t i = 0; i < inHere; ++i) {
            // Sizes from 1 to 12000 bytes need 1 to 3 clusters, matching the estimate behind the
            // image size.
            const uint32_t size = static_cast<uint32_t>(1 + rng() % 12000);
            const uint64_t count = b.clustersFor(size);
            // Files 0, 7, 14 and so on of each folder are fragmented whenever they span more than
            // one cluster.
            const uint32_t first = b.allocate(count, i % 7 == 0 && count > 1);
            char shortName[32];
            // Builds an 11-character short name with the extension in its last three characters: i
            // = 42 gives "F0000042DAT".
            std::snprintf(shortName, sizeof shortName, "F%07lluDAT",
                          static_cast<unsigned long long>(i));
            char longName[96];
            // The long name has 38 characters while the folder number stays within five digits, so
            // three long-name slots plus the short entry make the four slots per file that
            // folderBytes counts.
            std::snprintf(longName, sizeof longName, "file number %06llu of folder %05llu.dat",
                          static_cast<unsigned long long>(i), static_cast<unsigned long long>(f));
            sub.add(longName, std::string(shortName, 11), false, first, size);
            fileData.push_back({b.g.clusterOffset(first), b.g.clusterOffset(first) + size});
        }
        // The zero padding after the last entry marks where the folder's entries end.
        sub.bytes.resize(b.clustersFor(sub.bytes.size()) * static_cast<uint64_t>(b.g.clusterBytes),
                         0);
        b.writeChain(folderCluster, sub.bytes);
        char shortName[32];
        // "D" plus seven digits plus three spaces: a short name without an extension.
        std::snprintf(shortName, sizeof shortName, "D%07llu   ",
                      static_cast<unsigned long long>(f));
        root.add("folder " + std::to_string(f), std::string(shortName, 11), true, folderCluster, 0);
    }
    // The root: cluster 2, and more after it as it needs.
    const uint64_t rootClusters = b.clustersFor(root.bytes.size() + 32);
    uint32_t previous = 2;
    // Each new cluster comes back from allocate already marked kEnd, so the loop links it in by
    // overwriting the previous cluster's entry.
    for (uint64_t i = 1; i < rootClusters; ++i) {
        const uint32_t c = b.allocate(1, false);
        b.fat[previous] = c;
        previous = c;
    }
    b.fat[previous] = kEnd;
    root.bytes.resize(rootClusters * static_cast<uint64_t>(b.g.clusterBytes), 0);
    b.writeChain(2, root.bytes);
    std::vector<uint8_t> table(static_cast<std::size_t>(b.g.fatBytes), 0);
    // Every entry is stored as 4 bytes; the part of the table past the last cluster stays zero.
    for (uint64_t c = 0; c < b.fat.size(); ++c) put(table, c * 4, b.fat[c], 4);
    for (uint32_t copy = 0; copy < b.g.layout.fatCount; ++copy) {
        std::fseek(b.image, b.g.fatStart + copy * b.g.fatBytes, SEEK_SET);
        std::fwrite(table.data(), 1, table.size(), b.image);
    }
    std::fclose(b.image);
    // Read cold: the image's pages leave the page cache (this file's alone).
    const int fd = ::open(imagePath.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    const auto built = std::chrono::steady_clock::now();

    // Bad sectors: most in files' data, some anywhere in the used data area.
    std::vector<ByteRange> bad;
    // The byte offset of the first cluster never handed out.
    const int64_t usedEnd = b.g.clusterOffset(b.next);
    for (int i = 0; i < badCount; ++i) {
        int64_t at = 0;
        // Three bad sectors in four land inside a random file's data, at an offset rounded down to
        // a multiple of 512; every fourth (i = 0, 4, 8…) falls anywhere from dataStart to usedEnd.
        // So 300 bad sectors put 225 in files.
        if (i % 4 != 0) {
            const ByteRange& f = fileData[rng() % fileData.size()];
            at =
                f.begin + static_cast<int64_t>(rng() % static_cast<uint64_t>(f.size())) / 512 * 512;
        } else {
            at = b.g.dataStart +
                 static_cast<int64_t>(rng() %
                                      static_cast<uint64_t>((usedEnd - b.g.dataStart) / 512)) *
                     512;
        }
        bad.push_back({at, at + 512});
    }

    LinuxPlatformOptions options;
    // The settings file is kept in the bench folder.
    options.settingsFile = (folder / "registry.ini").string();
    const auto platform = makeLinuxPlatform(options);
    // The timer starts before the image is opened, so opening the volume counts in the report's
    // time.
    const auto reportStart = std::chrono::steady_clock::now();
    OpenedVolume opened = openImageVolume(*platform, imagePath.string());
    if (!opened.volume) {
        std::fprintf(stderr, "%s\n", opened.problem.c_str());
        return 1;
    }
    const DamageReport report = damagedFiles(*opened.volume, UnreadableBytes(bad));
    const auto done = std::chrono::steady_clock::now();
    auto seconds = [](auto a, auto z) { return std::chrono::duration<double>(z - a).count(); };
    std::printf(
        "files %llu in %llu folders, %d bad sectors: volume built in %.2f s, report in "
        "%.2f s: %s\n",
        static_cast<unsigned long long>(files), static_cast<unsigned long long>(folders), badCount,
        seconds(started, built), seconds(reportStart, done), damageSummary(report).c_str());
    for (const std::string& p : report.problems) std::printf("problem: %s\n", p.c_str());
    fs::remove(imagePath);
    // The exit status follows the report's problems; the image has already been removed by this
    // point, whatever the outcome.
    return report.problems.empty() ? 0 : 1;
}
