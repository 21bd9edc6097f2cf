// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fat_images.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama::test {

namespace fs = std::filesystem;

namespace {

// 4096 becomes "0x1000".
std::string hex(int64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

// Only regular files are kept, keyed by their path below `root` with a leading slash:
// root/dir/a.txt becomes "/dir/a.txt".
void readTree(const fs::path& root, std::map<std::string, std::string>& files) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files["/" + fs::relative(entry.path(), root).string()] = bytes.str();
    }
}

}  // namespace

std::string missingFatTools() {
    for (const char* tool : {"mkfs.vfat", "mcopy", "mmd", "mdel", "mshowfat"})
        if (!haveTool(tool)) return std::string(tool) + " is not installed";
    return {};
}

bool makeFatImage(const fs::path& image, int fatBits, int64_t kib, int clusterSectors) {
    std::vector<std::string> argv{"mkfs.vfat", "-C", "-F", std::to_string(fatBits)};
    // -s is passed only for a positive count, so 0 leaves cluster size to mkfs.vfat.
    if (clusterSectors > 0) argv.insert(argv.end(), {"-s", std::to_string(clusterSectors)});
    argv.insert(argv.end(), {image.string(), std::to_string(kib)});
    return runTool(argv).exitCode == 0;
}

bool mtools(const std::string& tool, const fs::path& image, std::vector<std::string> args) {
    ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::vector<std::string> argv{tool, "-i", image.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runTool(argv).exitCode == 0;
}

bool copyTreeIn(const fs::path& image, const fs::path& tree, const std::string& into) {
    std::vector<std::string> args{"-s", "-Q"};
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(tree)) entries.push_back(entry.path());
    // directory_iterator's order is unspecified; sorting keeps the copy order, and so where files
    // land in the image, the same on every run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& p : entries) args.push_back(p.string());
    args.push_back(into);
    return mtools("mcopy", image, args);
}

std::map<std::string, std::string> filesOf(const fs::path& image) {
    TempDir out;
    // Copies the whole image out recursively; a failing mcopy is not checked and gives an empty or
    // partial map.
    mtools("mcopy", image, {"-s", "-n", "::/", out.path().string() + "/"});
    std::map<std::string, std::string> files;
    readTree(out.path(), files);
    return files;
}

std::vector<uint64_t> clustersOf(const fs::path& image, const std::string& path) {
    ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
    const ToolResult shown = runTool({"mshowfat", "-i", image.string(), path});
    std::vector<uint64_t> clusters;
    // "::/a.txt <4-8> <12>"
    const std::size_t names = shown.output.find('<');
    if (names == std::string::npos) return clusters;
    std::istringstream runs(shown.output.substr(names));
    for (std::string run; runs >> run;) {
        // Tokens shorter than "<n>" or not starting with '<' are skipped; "<4-8> <12>" yields 4,
        // 5, 6, 7, 8, 12.
        if (run.size() < 3 || run.front() != '<') continue;
        const std::string body = run.substr(1, run.size() - 2);
        const std::size_t dash = body.find('-');
        // std::stoull throws when a run's body is not a number.
        const uint64_t first = std::stoull(body.substr(0, dash));
        const uint64_t last =
            dash == std::string::npos ? first : std::stoull(body.substr(dash + 1));
        for (uint64_t c = first; c <= last; ++c) clusters.push_back(c);
    }
    return clusters;
}

// Reads the FAT boot sector fields: bytes per sector at 11, sectors per cluster at 13, reserved
// sectors at 14, FAT count at 16, root entries at 17, total sectors at 19 (or 32 when zero),
// sectors per FAT at 22 (or 36 when zero, as FAT32 keeps it).
FatFacts fatFacts(const fs::path& image, int entryBits) {
    const std::vector<uint8_t> b = readAt(image, 0, 512);
    auto le16 = [&](std::size_t at) { return int64_t{b[at]} | int64_t{b[at + 1]} << 8; };
    auto le32 = [&](std::size_t at) { return le16(at) | le16(at + 2) << 16; };
    FatFacts f;
    f.entryBits = entryBits;
    f.sectorBytes = le16(11);
    f.clusterBytes = f.sectorBytes * b[13];
    f.fatStart = le16(14) * f.sectorBytes;
    f.fatCount = b[16];
    f.fatBytes = (le16(22) != 0 ? le16(22) : le32(36)) * f.sectorBytes;
    // Root directory entries of 32 bytes, rounded up to whole sectors: 512 entries give 16384
    // bytes, and FAT32's zero gives 0.
    const int64_t rootBytes = (le16(17) * 32 + f.sectorBytes - 1) / f.sectorBytes * f.sectorBytes;
    f.dataStart = f.fatStart + f.fatCount * f.fatBytes + rootBytes;
    f.bytes = (le16(19) != 0 ? le16(19) : le32(32)) * f.sectorBytes;
    return f;
}

std::string ddrescueMap(int64_t bytes, std::vector<sectorama::ByteRange> bad) {
    const UnreadableBytes merged(std::move(bad));
    std::string text =
        "# Mapfile. Created by GNU ddrescue version 1.27\n# current_pos  "
        "current_status  current_pass\n0x00000000     +               1\n"
        "#      pos        size  status\n";
    int64_t at = 0;
    // Empty stretches write no line, so adjacent ranges or a range at 0 leave no zero-size entry.
    auto line = [&](int64_t begin, int64_t end, char status) {
        if (end > begin) text += hex(begin) + "  " + hex(end - begin) + "  " + status + "\n";
    };
    // Gaps before each range are written as '+' and the range as '-': 4096 bytes with [1024, 1536)
    // bad give 0x0 0x400 +, 0x400 0x200 -, 0x600 0x800 +.
    for (const sectorama::ByteRange& r : merged.ranges()) {
        line(at, r.begin, '+');
        line(r.begin, r.end, '-');
        at = r.end;
    }
    // No tail line is written when the last range ends at `bytes`.
    line(at, bytes, '+');
    return text;
}

void fillUnreadable(const fs::path& image, const std::vector<sectorama::ByteRange>& bad) {
    for (const sectorama::ByteRange& r : bad)
        writeAt(image, static_cast<uint64_t>(r.begin),
                std::vector<uint8_t>(static_cast<std::size_t>(r.size()), 0xF6));
}

void writeText(const fs::path& file, const std::string& text) {
    // Truncates an existing file; a failed open or write goes unreported.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace sectorama::test
