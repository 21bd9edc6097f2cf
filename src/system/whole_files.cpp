// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/whole_files.h"

#include <algorithm>
#include <vector>

namespace sectorama {

namespace {

// The piece size copyWholeFile reads and writes at a time, so memory stays bounded whatever the
// source size.
constexpr std::size_t kCopyBlockBytes = 64 * 1024;

OpenResult openForReading(Platform& platform, std::string_view path) {
    return platform.open(path, {kGenericRead, kShareReadWrite, kOpenExisting, 0});
}

OsError errorOf(const OpenResult& opened) {
    // A failed open that carries no code is reported as EIO, so a caller never sees a failure
    // whose ok() is true.
    return opened.error.code != 0 ? opened.error : OsError{EIO};
}

// Creates the temporary file afresh (a stale one from an earlier failure is removed first), lets
// `fill` write it, and moves it into place; on any failure the temporary file is removed.
template <typename Fill>
OsError replaceThrough(Platform& platform, std::string_view path, Fill&& fill) {
    const std::string temporary = temporaryBeside(path);
    // The removal's result is not checked: having no temporary file to remove is the usual case.
    platform.removeFile(temporary);
    OpenResult created = platform.open(temporary, {kGenericWrite, 0, kCreateNew, 0});
    if (!created.ok()) return errorOf(created);
    OsError error = fill(*created.handle);
    // The flush is only checked after a successful fill, so the first error is the one returned.
    if (error.code == 0 && !created.handle->flush()) error = {EIO};
    closeField(created.handle);
    if (error.code == 0) error = platform.replaceFile(temporary, path);
    // This also removes the temporary when the replace itself failed, leaving only the old file.
    if (error.code != 0) platform.removeFile(temporary);
    return error;
}

// Reads exactly buf.size() bytes, in as many pieces as the file hands out.
bool readAll(DeviceHandle& handle, std::span<uint8_t> buf) {
    while (!buf.empty()) {
        const std::size_t got = handle.read(buf);
        // A read of zero bytes ends the loop as a failure, so a file that shrank after its size
        // was taken cannot loop forever.
        if (got == 0) return false;
        buf = buf.subspan(got);
    }
    return true;
}

bool writeAll(DeviceHandle& handle, std::span<const uint8_t> bytes) {
    // A short write counts as failure; the rest is not retried.
    return handle.write(bytes) == bytes.size();
}

}  // namespace

std::string temporaryBeside(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t nameAt =
        slash == std::string_view::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : slash + 1;
    return std::string(path.substr(0, nameAt)) + "~" + std::string(path.substr(nameAt));
}

WholeFile readWholeFile(Platform& platform, std::string_view path, uint64_t limitBytes) {
    OpenResult opened = openForReading(platform, path);
    if (!opened.ok()) return {{}, errorOf(opened)};
    const std::optional<uint64_t> size = opened.handle->size();
    if (!size) return {{}, {EIO}};
    // The size is checked before any allocation, so an oversized file never gets a buffer; a zero
    // size gives an empty string that readAll accepts at once.
    if (*size > limitBytes) return {{}, {EFBIG}};
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    const bool whole =
        readAll(*opened.handle, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    closeField(opened.handle);
    // The handle is closed before the result is judged, so it is released on both outcomes.
    if (!whole) return {{}, {EIO}};
    return {std::move(bytes), {}};
}

OsError writeWholeFile(Platform& platform, std::string_view path, std::string_view bytes) {
    return replaceThrough(platform, path, [bytes](DeviceHandle& out) {
        const std::span<const uint8_t> data{reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size()};
        return writeAll(out, data) ? OsError{} : OsError{EIO};
    });
}

OsError copyWholeFile(Platform& platform, std::string_view from, std::string_view to) {
    OpenResult source = openForReading(platform, from);
    if (!source.ok()) return errorOf(source);
    const std::optional<uint64_t> size = source.handle->size();
    if (!size) return {EIO};
    const OsError copied = replaceThrough(platform, to, [&source, &size](DeviceHandle& out) {
        std::vector<uint8_t> block(kCopyBlockBytes);
        // The count comes from the size taken at open: 150 KiB goes as pieces of 64, 64 and 22
        // KiB, and an empty source writes nothing but still replaces the target.
        for (uint64_t left = *size; left > 0;) {
            const std::size_t piece =
                static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
            if (!readAll(*source.handle, {block.data(), piece}) ||
                !writeAll(out, {block.data(), piece}))
                return OsError{EIO};
            left -= piece;
        }
        return OsError{};
    });
    // The source stays open until replaceThrough has returned, since the fill reads from it.
    closeField(source.handle);
    return copied;
}

}  // namespace sectorama
