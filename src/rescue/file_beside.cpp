// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/file_beside.h"

#include <cerrno>
#include <random>

namespace sectorama {

namespace {

// After the first name, at most this many random names are tried.
constexpr int kUniqueNameTries = 16;

std::string randomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // The last index is 35 because sizeof also counts the terminating zero of the 36 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kLetters[pick(random)];
    return suffix;
}

}  // namespace

NewFile createNewFile(Platform& platform, const std::string& first, const std::string& stem) {
    NewFile made{platform.createUserFile(first), first};
    // Only "already exists" leads to another name; success or any other error stops the loop, and
    // after the last try the last failure is returned.
    for (int i = 0; i < kUniqueNameTries && !made.opened.ok() && made.opened.error.code == EEXIST;
         ++i) {
        made.path = stem + randomSuffix();
        made.opened = platform.createUserFile(made.path);
    }
    return made;
}

// "/a/b" gives 3, "C:name" gives 2 (after the drive letter), and a bare "name" gives 0.
std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) return slash + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

FileBeside::FileBeside(Platform& platform, std::string destination)
    : platform_(platform), destination_(std::move(destination)) {}

FileBeside::~FileBeside() {
    // A temporary that was made but never put in place, because writing or replacing failed, is
    // removed here.
    if (!temporary_.empty()) platform_.removeFile(temporary_);
}

OpenResult FileBeside::create() {
    const std::size_t name = fileNameStart(destination_);
    // "D:\img\disk.img" becomes the stem "D:\img\.disk.img.", and the first name tried already
    // carries a random suffix.
    const std::string stem = destination_.substr(0, name) + "." + destination_.substr(name) + ".";
    NewFile made = createNewFile(platform_, stem + randomSuffix(), stem);
    // The path is kept only when this call made the file, so the destructor never removes a file
    // that another party created under a taken name.
    if (made.opened.ok()) temporary_ = std::move(made.path);
    return std::move(made.opened);
}

OsError FileBeside::putInPlace() {
    if (temporary_.empty()) return {ENOENT};
    const OsError replaced = platform_.replaceFile(temporary_, destination_);
    // Once the temporary has become the destination, clearing its name stops the destructor from
    // removing anything.
    if (replaced.code == 0) temporary_.clear();
    return replaced;
}

std::string openProblem(Platform& platform, const OpenResult& opened) {
    return opened.problem.empty() ? errorProblem(platform, opened.error) : opened.problem;
}

std::string errorProblem(Platform& platform, OsError error) {
    std::string reason = platform.errorText(error.code);
    // A code the platform has no text for reads as "error 13", for example.
    return reason.empty() ? "error " + std::to_string(error.code) : reason;
}

std::optional<std::string> FileBeside::write(std::span<const uint8_t> bytes) {
    OpenResult opened = create();
    if (!opened.ok())
        return destination_ + ": cannot be written: " + openProblem(platform_, opened);
    // A short write and a failed flush both count as failure; on failure the temporary stays
    // recorded, so the destructor removes it.
    const bool written = opened.handle->write(bytes) == bytes.size() && opened.handle->flush();
    closeField(opened.handle);
    if (!written) return destination_ + ": cannot be written";
    return std::nullopt;
}

std::optional<std::string> writeFileBeside(Platform& platform, const std::string& path,
                                           std::span<const uint8_t> bytes) {
    FileBeside file(platform, path);
    // When writing fails, the return runs the destructor, which removes the temporary, and the
    // destination is left as it was.
    if (auto problem = file.write(bytes)) return problem;
    const OsError replaced = file.putInPlace();
    if (replaced.code != 0)
        return path + ": cannot be replaced: " + errorProblem(platform, replaced);
    return std::nullopt;
}

}  // namespace sectorama
