// SPDX-License-Identifier: GPL-3.0-or-later
// Volumes made by the file systems' own tools (mkntfs, mkfs.vfat) with files of known content,
// for the imaging tests that need real allocations: round trips, partial images, enlargements.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace sectorama::test {

inline constexpr uint64_t kMiB = 1024 * 1024;

struct TestFile {
    const char* path;  // as the file system names it
    std::size_t bytes;
};
inline const std::vector<TestFile> kFiles{
    {"README.TXT", 2500}, {"REPORT.TXT", 70000}, {"PHOTO.BIN", 3000000}};

inline std::string contentOf(const TestFile& f) {
    std::string out(f.bytes, '\0');
    uint32_t state = static_cast<uint32_t>(f.bytes) * 2654435761u;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

// The tools of the list that are not installed, comma-separated; empty when all are.
inline std::string missingTools(std::initializer_list<const char*> tools) {
    std::string missing;
    for (const char* t : tools) {
        if (!haveTool(t)) missing += std::string(missing.empty() ? "" : ", ") + t;
    }
    return missing;
}

inline void runOk(const std::vector<std::string>& argv) {
    const auto r = runTool(argv);
    ASSERT_EQ(r.exitCode, 0) << argv[0] << ": " << r.output;
}

inline void blankFile(const std::filesystem::path& image, uint64_t bytes) {
    std::ofstream(image, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(image, bytes);
}

// The files are copied in through a scratch file in `work`. sectorBytes: the logical sector size.
inline void makeNtfs(const std::filesystem::path& image, uint64_t bytes,
                     const std::filesystem::path& work, const std::vector<TestFile>& files = {},
                     uint32_t sectorBytes = 512) {
    blankFile(image, bytes);
    runOk({"mkntfs", "-F", "-Q", "-q", "-s", std::to_string(sectorBytes), "-L", "SYS",
           image.string()});
    for (const TestFile& f : files) {
        const auto source = work / "source.bin";
        std::ofstream(source, std::ios::binary) << contentOf(f);
        runOk({"ntfscp", "-f", image.string(), source.string(), f.path});
    }
}

inline void makeFat32(const std::filesystem::path& image, uint64_t bytes,
                      const std::filesystem::path& work, const std::vector<TestFile>& files = {}) {
    blankFile(image, bytes);
    runOk({"mkfs.vfat", "-F", "32", "-s", "1", "-n", "DATA", image.string()});
    for (const TestFile& f : files) {
        const auto source = work / "source.bin";
        std::ofstream(source, std::ios::binary) << contentOf(f);
        runOk({"mcopy", "-i", image.string(), source.string(), std::string("::/") + f.path});
    }
}

// A file read back from a volume image; its tool's complaint in brackets when it cannot be. A
// volume ntfsresize changed is marked for checking, which ntfscat -f notes on stderr.
inline std::string readBack(bool ntfs, const std::filesystem::path& image, const TestFile& f) {
    auto r = ntfs ? runTool({"ntfscat", "-f", image.string(), f.path})
                  : runTool({"mtype", "-i", image.string(), std::string("::/") + f.path});
    const std::string dirty =
        "WARNING: Dirty volume mount was forced by the 'force' mount option.\n";
    if (const auto at = r.output.find(dirty); ntfs && at != std::string::npos)
        r.output.erase(at, dirty.size());
    return r.exitCode == 0 ? r.output : "(" + r.output + ")";
}

}  // namespace sectorama::test
