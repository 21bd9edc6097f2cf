#include "platform/linux/device_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "platform/linux/linux_device_handle.h"

namespace sectorama {

namespace {

OpenResult failed(int code) {
    return {nullptr, OsError{code}};
}

bool hasDataAccess(const OpenRequest& request) {
    return (request.desiredAccess & (kGenericRead | kGenericWrite)) != 0;
}

int accessFlags(const OpenRequest& request) {
    const bool read = (request.desiredAccess & kGenericRead) != 0;
    const bool write = (request.desiredAccess & kGenericWrite) != 0;
    if (read && write) return O_RDWR;
    return write ? O_WRONLY : O_RDONLY;
}

// nullopt for creation rules the program never asks for (CREATE_ALWAYS, TRUNCATE_EXISTING): both
// would cut an existing file.
std::optional<int> creationFlags(uint32_t creation) {
    switch (creation) {
        case kCreateNew:
            return O_CREAT | O_EXCL;
        case kOpenAlways:
            return O_CREAT;
        case kOpenExisting:
            return 0;
        default:
            return std::nullopt;
    }
}

OpenResult handleOf(LinuxDeviceHandle::Setup setup) {
    return {std::make_unique<LinuxDeviceHandle>(std::move(setup)), {}};
}

}  // namespace

OpenResult openBlockDevice(const BlockDevice& device, const OpenRequest& request) {
    const std::optional<int> creation = creationFlags(request.creation);
    if (!creation) return failed(EINVAL);
    if (request.creation == kCreateNew) return failed(EEXIST);

    LinuxDeviceHandle::Setup setup;
    setup.node = device.node.string();
    setup.sizeBytes = device.sizeBytes;
    setup.bytesPerSector = device.bytesPerSector;
    setup.removable = device.removable;
    if (!hasDataAccess(request)) {
        setup.kind = LinuxDeviceHandle::Kind::Query;
        setup.dataAccess = false;
        return handleOf(std::move(setup));
    }
    UniqueFd fd(::open(setup.node.c_str(), accessFlags(request) | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return failed(errno);
    setup.kind = LinuxDeviceHandle::Kind::Block;
    setup.fd = std::move(fd);
    return handleOf(std::move(setup));
}

OpenResult openHostPath(const std::filesystem::path& path, const OpenRequest& request,
                        const std::filesystem::path& sysBlock) {
    const std::optional<int> creation = creationFlags(request.creation);
    if (!creation) return failed(EINVAL);
    const bool dataAccess = hasDataAccess(request);
    const int flags = accessFlags(request) | *creation | O_CLOEXEC | O_NOCTTY;
    UniqueFd fd(::open(path.c_str(), flags, 0666));
    // Asking for no data access must not need read permission.
    if (!fd.valid() && !dataAccess && *creation == 0 && (errno == EACCES || errno == EPERM))
        fd.reset(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.valid()) return failed(errno);

    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(errno);
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);

    LinuxDeviceHandle::Setup setup;
    setup.dataAccess = dataAccess;
    if (S_ISBLK(st.st_mode)) {
        setup.kind = LinuxDeviceHandle::Kind::Block;
        setup.node = path.string();
        setup.removable = isRemovableDevice(sysBlock, major(st.st_rdev), minor(st.st_rdev));
    } else if (dataAccess && S_ISREG(st.st_mode)) {
        const int lock = request.shareMode == kShareNone ? LOCK_EX : LOCK_SH;
        if (::flock(fd.get(), lock | LOCK_NB) != 0)
            return failed(errno == EWOULDBLOCK ? EBUSY : errno);
    }
    setup.fd = std::move(fd);
    return handleOf(std::move(setup));
}

}  // namespace sectorama
