// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/fd_handle.h"

namespace sectorama {

namespace {

class HostFileHandle final : public FdHandle {
  public:
    HostFileHandle(UniqueFd fd, bool readable, bool writable, HandleKind kind)
        : FdHandle(std::move(fd), readable, writable), kind_(kind) {}
    ~HostFileHandle() override { close(); }

    std::optional<uint64_t> size() override {
        struct stat st {};
        if (!isOpen() || ::fstat(fd(), &st) != 0) return std::nullopt;
        return static_cast<uint64_t>(st.st_size);
    }
    // A file is no volume: the lock request fails as it does on a file handle.
    bool lock() override { return false; }
    std::optional<DiskGeometry> geometry() override { return std::nullopt; }
    std::optional<VolumeBitmap> volumeBitmap() override { return std::nullopt; }
    bool truncate(uint64_t byteLength) override {
        return isOpen() && writable() && ::ftruncate(fd(), static_cast<off_t>(byteLength)) == 0;
    }
    HandleKind kind() const override { return kind_; }

  private:
    HandleKind kind_;
};

HandleKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return HandleKind::RegularFile;
    if (S_ISBLK(mode)) return HandleKind::BlockDevice;
    if (S_ISCHR(mode)) return HandleKind::CharacterDevice;
    return HandleKind::Other;
}

int creationFlags(uint32_t creation) {
    switch (creation) {
        case kCreateNew:
            return O_CREAT | O_EXCL | O_NOFOLLOW;
        case kOpenAlways:
            return O_CREAT;  // never O_TRUNC: an old file keeps its tail
        default:
            return 0;
    }
}

}  // namespace

int openAccessFlags(uint32_t desiredAccess) {
    const bool r = (desiredAccess & kGenericRead) != 0;
    const bool w = (desiredAccess & kGenericWrite) != 0;
    if (r && w) return O_RDWR;
    if (w) return O_WRONLY;
    return O_RDONLY;
}

OpenResult openHostFile(const std::string& path, const OpenRequest& request,
                        const std::optional<FileOwner>& owner) {
    // Without waiting: opening a FIFO for reading would block until a writer came. What was
    // opened is judged afterwards, on the descriptor.
    // A file made new holds the user's data (an image holds everything on its volume): nobody
    // else reads it.
    const bool madeNew = request.creation == kCreateNew;
    const mode_t mode = madeNew ? 0600 : 0644;
    const int noLink =
        (request.flagsAndAttributes & kFileFlagOpenReparsePoint) != 0 ? O_NOFOLLOW : 0;
    UniqueFd fd(::open(path.c_str(),
                       openAccessFlags(request.desiredAccess) | creationFlags(request.creation) |
                           noLink | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                       mode));
    if (!fd.valid()) return {nullptr, {errno}};
    // Where the file system keeps no owners of its own (FAT, NTFS through ntfs-3g) the hand-over
    // fails and the mount's owner stands: the file is still made.
    if (madeNew && owner) (void)::fchown(fd.get(), owner->uid, owner->gid);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return {nullptr, {S_ISDIR(st.st_mode) ? EISDIR : errno}};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {nullptr, {errno}};
    // Sharing: an open without sharing excludes every other open of the file, and is refused
    // while any other open holds it.
    const int lockOp = (request.shareMode == kShareNone ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd.get(), lockOp) != 0) return {nullptr, {EBUSY}};
    return {std::make_unique<HostFileHandle>(
                std::move(fd), (request.desiredAccess & kGenericRead) != 0,
                (request.desiredAccess & kGenericWrite) != 0, kindOf(st.st_mode)),
            {}};
}

}  // namespace sectorama
