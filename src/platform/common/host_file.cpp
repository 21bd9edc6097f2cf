#include "platform/common/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/posix_io.h"

namespace sectorama {

namespace {

class HostFileHandle final : public DeviceHandle {
  public:
    HostFileHandle(int fd, bool readable, bool writable, HandleKind kind)
        : fd_(fd), readable_(readable), writable_(writable), kind_(kind) {}
    ~HostFileHandle() override { close(); }

    std::size_t read(std::span<uint8_t> buf) override {
        if (fd_ < 0 || !readable_) return 0;
        const std::size_t n = preadAll(fd_, buf, position_);
        position_ += n;
        return n;
    }
    std::size_t write(std::span<const uint8_t> buf) override {
        if (fd_ < 0 || !writable_) return 0;
        const std::size_t n = pwriteAll(fd_, buf, position_);
        position_ += n;
        return n;
    }
    bool seek(uint64_t byteOffset) override {
        position_ = byteOffset;
        return fd_ >= 0;
    }
    bool flush() override { return fd_ >= 0 && flushFd(fd_); }
    std::optional<uint64_t> size() override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
        return static_cast<uint64_t>(st.st_size);
    }
    // A file is no volume: the lock request fails as it does on a file handle.
    bool lock() override { return false; }
    std::optional<DiskGeometry> geometry() override { return std::nullopt; }
    std::optional<VolumeBitmap> volumeBitmap() override { return std::nullopt; }
    bool truncate(uint64_t byteLength) override {
        return fd_ >= 0 && writable_ && ::ftruncate(fd_, static_cast<off_t>(byteLength)) == 0;
    }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool isOpen() const override { return fd_ >= 0; }
    HandleKind kind() const override { return kind_; }

  private:
    int fd_;
    bool readable_;
    bool writable_;
    HandleKind kind_;
    uint64_t position_ = 0;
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
            return O_CREAT | O_EXCL;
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

OpenResult openHostFile(const std::string& path, const OpenRequest& request) {
    // Without waiting: opening a FIFO for reading would block until a writer came. What was
    // opened is judged afterwards, on the descriptor.
    const int fd = ::open(path.c_str(),
                          openAccessFlags(request.desiredAccess) | creationFlags(request.creation) |
                              O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          0644);
    if (fd < 0) return {nullptr, {errno}};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return {nullptr, {error}};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, {error}};
    }
    // Sharing: an open without sharing excludes every other open of the file, and is refused
    // while any other open holds it.
    const int lockOp = (request.shareMode == kShareNone ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, lockOp) != 0) {
        ::close(fd);
        return {nullptr, {EBUSY}};
    }
    return {std::make_unique<HostFileHandle>(fd, (request.desiredAccess & kGenericRead) != 0,
                                             (request.desiredAccess & kGenericWrite) != 0,
                                             kindOf(st.st_mode)),
            {}};
}

}  // namespace sectorama
