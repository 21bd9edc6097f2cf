// SPDX-License-Identifier: GPL-3.0-or-later
// Real FAT and NTFS volume images for the tests, made by the file systems' own tools, and what
// those tools report about them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/volume/le_fields.h"
#include "platform/volume/ntfs_records.h"
#include "platform/volume/volume_usage.h"
#include "support/fusefat_mount.h"
#include "support/run_tool.h"

namespace sectorama::test {

namespace fs = std::filesystem;

// One step of filling a volume: copy a file of `bytes` bytes in, or delete one (bytes = 0).
struct FillStep {
    std::string name;
    std::size_t bytes = 0;
};

// Written, then partly deleted, then written again: the later files fill the holes, in pieces.
inline const std::vector<FillStep> kFragmentedFill{
    {"a.bin", 300000}, {"b.bin", 70000}, {"c.bin", 200000}, {"d.bin", 3333},
    {"b.bin", 0},      {"d.bin", 0},     {"e.bin", 500000}, {"f.bin", 1000}};

// The content a file of this name has, the same every time.
inline std::string fileContent(const std::string& name, std::size_t bytes) {
    std::mt19937 gen(static_cast<unsigned>(std::hash<std::string>{}(name)));
    std::string content(bytes, '\0');
    for (char& c : content) c = static_cast<char>(gen() & 0xFF);
    return content;
}

inline std::string missingTool(const std::vector<std::string>& tools) {
    for (const auto& t : tools) {
        if (!haveTool(t)) return t + " is not installed (Debian: dosfstools, mtools, ntfs-3g)";
    }
    return {};
}

inline std::string run(const std::vector<std::string>& argv) {
    const ToolResult r = runTool(argv);
    return r.exitCode == 0 ? std::string() : argv[0] + " failed: " + r.output;
}

// Files still on the volume after the steps, with their sizes.
inline std::vector<FillStep> remainingFiles(const std::vector<FillStep>& steps) {
    std::vector<FillStep> files;
    for (const FillStep& s : steps) {
        std::erase_if(files, [&](const FillStep& f) { return f.name == s.name; });
        if (s.bytes != 0) files.push_back(s);
    }
    return files;
}

// How the tests put files on a FAT volume and read them back: mtools, or a fusefat mount for a
// FAT32 of fewer than 65,525 clusters (mtools takes the FAT type from the cluster count and
// cannot read one).
enum class FatAccess { mtools, fusefat };

inline std::string fillWithMtools(const fs::path& image, const std::vector<FillStep>& steps) {
    const fs::path source = image.string() + ".src";
    for (const FillStep& s : steps) {
        std::string problem;
        if (s.bytes == 0) {
            problem = run({"mdel", "-i", image.string(), "::" + s.name});
        } else {
            std::ofstream(source, std::ios::binary) << fileContent(s.name, s.bytes);
            problem = run({"mcopy", "-i", image.string(), source.string(), "::" + s.name});
        }
        if (!problem.empty()) return problem;
    }
    return {};
}

inline std::string fillWithFuseFat(const fs::path& image, const std::vector<FillStep>& steps) {
    FuseFatMount mount(image, image.string() + ".mnt", true);
    if (!mount.mounted()) return mount.problem();
    for (const FillStep& s : steps) {
        const fs::path file = mount.dir() / s.name;
        if (s.bytes == 0) {
            if (!fs::remove(file)) return "could not delete " + s.name;
        } else if (!(std::ofstream(file, std::ios::binary) << fileContent(s.name, s.bytes))) {
            return "could not write " + s.name;
        }
    }
    return mount.unmount() ? std::string() : "fusefat did not end cleanly";
}

// mkfs.vfat -F bits on a new image of `kib` KiB, then the steps. Returns an empty text, or what
// went wrong.
inline std::string makeFatVolume(const fs::path& image, int bits, uint64_t kib,
                                 const std::vector<FillStep>& steps,
                                 const std::vector<std::string>& mkfsOptions = {},
                                 FatAccess access = FatAccess::mtools) {
    std::vector<std::string> mkfs{"mkfs.vfat", "-F", std::to_string(bits)};
    mkfs.insert(mkfs.end(), mkfsOptions.begin(), mkfsOptions.end());
    mkfs.insert(mkfs.end(), {"-C", image.string(), std::to_string(kib)});
    if (auto problem = run(mkfs); !problem.empty()) return problem;
    return access == FatAccess::mtools ? fillWithMtools(image, steps)
                                       : fillWithFuseFat(image, steps);
}

// mkntfs on a new image of `mib` MiB, then the steps through ntfscp; a deletion truncates the
// file to nothing (ntfstruncate), which frees its clusters.
inline std::string makeNtfsVolume(const fs::path& image, uint64_t mib,
                                  const std::vector<FillStep>& steps,
                                  const std::vector<std::string>& mkfsOptions = {}) {
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, mib * 1024 * 1024);
    std::vector<std::string> mkfs{"mkntfs", "-F", "-Q", "-q"};
    mkfs.insert(mkfs.end(), mkfsOptions.begin(), mkfsOptions.end());
    mkfs.push_back(image.string());
    if (auto problem = run(mkfs); !problem.empty()) return problem;
    const fs::path source = image.string() + ".src";
    for (const FillStep& s : steps) {
        std::string problem;
        if (s.bytes == 0) {
            const ToolResult list = runTool({"ntfsls", "-i", image.string()});
            std::smatch m;
            if (!std::regex_search(list.output, m, std::regex("(\\d+) " + s.name)))
                return "no inode for " + s.name;
            problem = run({"ntfstruncate", image.string(), m[1].str(), "0"});
        } else {
            std::ofstream(source, std::ios::binary) << fileContent(s.name, s.bytes);
            problem = run({"ntfscp", "-f", image.string(), source.string(), s.name});
        }
        if (!problem.empty()) return problem;
    }
    return {};
}

struct ToolCounts {
    uint64_t used = 0;
    uint64_t total = 0;
};

// "image: 5 files, 527/4081 clusters" from fsck.fat -n -v.
inline std::optional<ToolCounts> fsckFatCounts(const fs::path& image) {
    const ToolResult r = runTool({"fsck.fat", "-n", "-v", image.string()});
    std::smatch m;
    if (!std::regex_search(r.output, m, std::regex(R"((\d+)/(\d+) clusters)"))) return std::nullopt;
    return ToolCounts{std::stoull(m[1]), std::stoull(m[2])};
}

// Total from ntfsinfo -m, free from ntfscluster -i.
inline std::optional<ToolCounts> ntfsToolCounts(const fs::path& image) {
    const ToolResult info = runTool({"ntfsinfo", "-m", image.string()});
    const ToolResult cluster = runTool({"ntfscluster", "-i", image.string()});
    std::smatch total;
    std::smatch free;
    if (!std::regex_search(info.output, total, std::regex(R"(Volume Size in Clusters: (\d+))")) ||
        !std::regex_search(cluster.output, free,
                           std::regex(R"(clusters of free space\s*: (\d+))"))) {
        return std::nullopt;
    }
    const uint64_t t = std::stoull(total[1]);
    return ToolCounts{t - std::stoull(free[1]), t};
}

// A sector count from a hidden field. The image is copied in whole sectors, so a count that is
// not a whole number fails the test.
inline uint64_t fieldCountOf(const std::string& text) {
    if (text.empty()) return 0;
    std::size_t digits = 0;
    const uint64_t count = std::stoull(text, &digits);
    EXPECT_EQ(digits, text.size()) << "\"" << text << "\" is not a whole number of sectors";
    return count;
}

inline std::vector<uint8_t> loadFile(const fs::path& path) {
    std::error_code ec;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(fs::file_size(path, ec)));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A reader over bytes in memory: short at the end, like a device.
inline VolumeReader memoryReader(const std::vector<uint8_t>& bytes) {
    return [&bytes](uint64_t offset, std::span<uint8_t> buf) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        const std::size_t n =
            static_cast<std::size_t>(std::min<uint64_t>(buf.size(), bytes.size() - offset));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, buf.begin());
        return n;
    };
}

// Where an NTFS image keeps record 6 of $MFT and $Bitmap's first run, in bytes from its start
// (mkntfs keeps the start of $MFT in one run); nullopt when record 6 does not lead there.
struct NtfsBitmapPlace {
    uint64_t record6 = 0;
    uint64_t bitmapStart = 0;
    uint64_t firstRunBytes = 0;
};

inline std::optional<NtfsBitmapPlace> ntfsBitmapPlace(std::vector<uint8_t> image) {
    const uint64_t sectorBytes = le16(image, 11);
    const uint64_t clusterBytes = sectorBytes * le8(image, 13);
    if (clusterBytes == 0) return std::nullopt;
    const uint64_t clusters = le64(image, 40) * sectorBytes / clusterBytes;
    NtfsBitmapPlace place;
    place.record6 = le64(image, 48) * clusterBytes + 6 * 1024;
    if (place.record6 + 1024 > image.size()) return std::nullopt;
    const std::span<uint8_t> record(image.data() + place.record6, 1024);
    if (!applyNtfsFixups(record)) return std::nullopt;
    const auto data = findUnnamedAttribute(record, kNtfsAttrData);
    const auto stream = data ? decodeNonResident(*data, clusters) : std::nullopt;
    if (!stream || stream->runs.empty() || !stream->runs[0].lcn) return std::nullopt;
    place.bitmapStart = *stream->runs[0].lcn * clusterBytes;
    place.firstRunBytes = stream->runs[0].length * clusterBytes;
    return place;
}

// A copy of the image whose bytes from `sectors` x 512 on are zero: what a truncated image puts
// back. Returns the path of the copy.
inline fs::path truncatedCopy(const fs::path& image, uint64_t sectors) {
    std::vector<uint8_t> bytes = loadFile(image);
    if (sectors * 512 < bytes.size())
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(sectors * 512), bytes.end(), 0);
    const fs::path copy = image.string() + ".cut";
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return copy;
}

inline std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a file back from a FAT (mcopy or fusefat) or NTFS (ntfscat) image; nullopt when the
// tool fails.
inline std::optional<std::string> readBack(const fs::path& image, const std::string& name,
                                           bool ntfs, FatAccess access = FatAccess::mtools) {
    if (ntfs) {
        const ToolResult r = runTool({"ntfscat", image.string(), name});
        return r.exitCode == 0 ? std::optional(r.output) : std::nullopt;
    }
    if (access == FatAccess::fusefat) {
        FuseFatMount mount(image, image.string() + ".ro", false);
        if (!mount.mounted()) return std::nullopt;
        return readFile(mount.dir() / name);
    }
    const fs::path out = image.string() + ".out";
    fs::remove(out);
    if (!run({"mcopy", "-n", "-i", image.string(), "::" + name, out.string()}).empty())
        return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A volume made by mkfs.vfat or mkntfs and filled by steps, and what the program reports for it.
struct RealVolume {
    const char* name;
    bool ntfs;
    int fatBits;
    uint64_t size;  // KiB for FAT, MiB for NTFS
    std::vector<std::string> mkfsOptions;
    const std::vector<FillStep>* fill;
    const char* fsName;      // volumeFsName, and FSlbl after an analysis
    std::size_t detailRows;  // rows of its decoder
    FatAccess access = FatAccess::mtools;
};

inline void PrintTo(const RealVolume& v, std::ostream* os) {
    *os << v.name;
}

// The tools a volume needs, to make it and to count its clusters; empty when all are there.
inline std::string missingToolFor(const RealVolume& v) {
    if (v.ntfs)
        return missingTool(
            {"mkntfs", "ntfscp", "ntfsls", "ntfstruncate", "ntfsinfo", "ntfscluster", "ntfscat"});
    if (v.access == FatAccess::fusefat) {
        if (std::string missing = missingFuseFat(); !missing.empty()) return missing;
    }
    return missingTool({"mkfs.vfat", "mcopy", "mdel", "fsck.fat"});
}

inline std::string makeVolume(const fs::path& image, const RealVolume& v) {
    return v.ntfs ? makeNtfsVolume(image, v.size, *v.fill, v.mkfsOptions)
                  : makeFatVolume(image, v.fatBits, v.size, *v.fill, v.mkfsOptions, v.access);
}

inline std::optional<ToolCounts> toolCounts(const fs::path& image, const RealVolume& v) {
    return v.ntfs ? ntfsToolCounts(image) : fsckFatCounts(image);
}

}  // namespace sectorama::test
