// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/log_file.h"

#include <array>
#include <span>

namespace sectorama {

namespace {

// Reads and appends whole lines of per-drive log files through the Platform file interface.
// appendLogLine opens the file unshared, creating it if needed, and writes at its current end.
// readLogLines scans the file in chunks of this size and hands each newline-terminated line to a
// callback.
constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

bool appendLogLine(Platform& platform, const std::string& path, std::string_view line) {
    OpenResult opened = platform.open(
        path, {kGenericRead | kGenericWrite, kShareNone, kOpenAlways, kFileAttributeNormal});
    if (!opened.ok()) return false;
    const std::optional<uint64_t> size = opened.handle->size();
    const std::span bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    // Any failing step short-circuits the rest, and the handle is closed either way before the
    // result is returned.
    const bool written =
        size && opened.handle->seek(*size) && opened.handle->write(bytes) == bytes.size();
    opened.handle->close();
    return written;
}

bool readLogLines(Platform& platform, const std::string& path, std::size_t longest,
                  const std::function<void(std::string_view)>& take) {
    OpenResult opened = platform.open(path, {kGenericRead, kShareReadWrite, kOpenExisting, 0});
    if (!opened.ok()) return false;
    std::string line;
    bool overlong = false;
    std::array<uint8_t, kReadChunk> chunk{};
    for (std::size_t got; (got = opened.handle->read(chunk)) > 0;) {
        for (std::size_t i = 0; i < got; ++i) {
            const char c = static_cast<char>(chunk[i]);
            if (c != '\n') {
                // The flag rises on the first character past `longest`, so with longest 3 "abc" is
                // handed on and "abcd" is dropped; characters after the last newline are not
                // handed to take.
                overlong = overlong || line.size() >= longest;
                if (!overlong) line += c;
                continue;
            }
            if (!overlong) take(line);
            line.clear();
            overlong = false;
        }
    }
    opened.handle->close();
    return true;
}

}  // namespace sectorama
