// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace filedisk {

namespace fs = std::filesystem;

namespace {

// Non-blocking, so that a FIFO given as the image cannot hang the open; cleared once the file is
// known to be a regular one.
constexpr int kOpenFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// These errors are the ones that fall back to a read-only open: no permission, a read-only file
// system, or a file being executed.
bool deniedWrite(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// The kernel's own name for the open file; empty when the link cannot be read.
std::string openedName(int fd) {
    std::error_code ec;
    const fs::path name = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return ec ? std::string() : name.string();
}

// ELOOP comes from O_NOFOLLOW meeting a link as the last part of the path. The caller is named
// only when permission was the cause.
std::string cannotOpen(const fs::path& path, const Caller& caller, int error) {
    if (error == ELOOP) return path.string() + " is a symbolic link: name the image file itself";
    const bool denied = error == EACCES || error == EPERM;
    return path.string() + " cannot be opened" + (denied ? " by " + caller.name : "") + ": " +
           std::strerror(error);
}

}  // namespace

std::variant<OpenedImage, std::string> openImage(const Caller& caller, const fs::path& path,
                                                 bool forWriting) {
    OpenedImage image;
    int error = 0;
    {
        // Both opens happen within this scope, so the process's own rights are back before fstat
        // and the rest.
        const ActingAs as(caller);
        if (!as.ok()) return "the rights of " + caller.name + " could not be taken on";
        if (forWriting) {
            image.fd.reset(::open(path.c_str(), O_RDWR | kOpenFlags));
            error = errno;
            if (!image.fd.valid() && deniedWrite(error))
                image.notWritable = caller.name + " may not write " + path.string() + " (" +
                                    std::strerror(error) + ")";
        }
        // Read-only is tried when writing was not asked for, or when the write was refused for
        // lack of rights. Any other write error, such as ENOENT, is reported as it is, with no
        // second try.
        if (!image.fd.valid() && (!forWriting || !image.notWritable.empty())) {
            image.fd.reset(::open(path.c_str(), O_RDONLY | kOpenFlags));
            error = errno;
        }
    }
    if (!image.fd.valid()) return cannotOpen(path, caller, error);
    image.writable = forWriting && image.notWritable.empty();
    // Only here, after the non-blocking open, is a FIFO or device refused.
    if (::fstat(image.fd.get(), &image.st) != 0 || !S_ISREG(image.st.st_mode))
        return path.string() + " is not an image: it is no regular file";
    const int flags = ::fcntl(image.fd.get(), F_GETFL);
    // O_NONBLOCK is cleared, so reads of the regular file behave normally from here on.
    if (flags < 0 || ::fcntl(image.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return path.string() + " cannot be opened: " + std::strerror(errno);
    image.name = openedName(image.fd.get());
    if (image.name.empty()) return path.string() + " cannot be opened: its name is not known";
    // loopsHolding compares this name with the first line of a loop device's backing_file, which a
    // line break would cut short.
    if (image.name.string().find('\n') != std::string::npos)
        return "the image's name holds a line break";
    return image;
}

// An image that is already read-only is kept as it is, with no reopen.
bool keepReadOnly(OpenedImage& image) {
    if (!image.writable) return true;
    // Going through /proc/self/fd reopens the open file itself, not whatever its name points to
    // now. This reopen uses the process's rights, not the caller's.
    sectorama::UniqueFd reopened(::open(("/proc/self/fd/" + std::to_string(image.fd.get())).c_str(),
                                        O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    // On any failure the image is left untouched, still writable.
    if (!reopened.valid() || ::fstat(reopened.get(), &st) != 0 || st.st_dev != image.st.st_dev ||
        st.st_ino != image.st.st_ino)
        return false;
    image.fd = std::move(reopened);
    image.writable = false;
    return true;
}

}  // namespace filedisk
