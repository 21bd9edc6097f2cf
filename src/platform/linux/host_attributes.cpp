// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/host_attributes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "platform/linux/fd_io.h"

namespace sectorama {

namespace {

constexpr uint32_t kKeptBits = kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem;
// ntfs-3g gives the NTFS attribute word in big-endian order under this name on every machine.
constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";

// The kernel's FAT driver; the ioctl's number means nothing to another file system.
bool onFat(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC;
}

// The attribute bits a driver keeps for the open file; nullopt when its driver keeps none.
std::optional<uint32_t> driverBits(int fd) {
    std::array<uint8_t, 4> word{};
    if (::fgetxattr(fd, kNtfsAttributes, word.data(), word.size()) ==
        static_cast<ssize_t>(word.size()))
        return uint32_t{word[0]} << 24 | uint32_t{word[1]} << 16 | uint32_t{word[2]} << 8 |
               uint32_t{word[3]};
    uint32_t fat = 0;
    if (onFat(fd) && ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &fat) == 0) return fat;
    return std::nullopt;
}

// Writes the bits back the way driverBits found them; false with errno set when refused.
bool setDriverBits(int fd, uint32_t bits) {
    std::array<uint8_t, 4> word{};
    if (::fgetxattr(fd, kNtfsAttributes, word.data(), word.size()) ==
        static_cast<ssize_t>(word.size())) {
        word = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
        return ::fsetxattr(fd, kNtfsAttributes, word.data(), word.size(), 0) == 0;
    }
    return ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &bits) == 0;
}

}  // namespace

FileAttributesResult hostFileAttributes(const std::string& path) {
    // O_PATH would not do: neither the ioctl nor the attribute read works through it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid()) {
        if (::stat(path.c_str(), &st) != 0) return {{errno}};
    } else if (::fstat(fd.get(), &st) != 0) {
        return {{errno}};
    }
    if (S_ISDIR(st.st_mode)) return {{}, kFileAttributeDirectory};
    if (fd.valid()) {
        if (const std::optional<uint32_t> bits = driverBits(fd.get()))
            return {{}, *bits & kKeptBits};
    }
    return {{}, (st.st_mode & 0222) == 0 ? kFileAttributeReadOnly : 0};
}

OsError setHostFileAttributes(const std::string& path, uint32_t attributes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return {errno};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return {errno};
    if (!S_ISREG(st.st_mode)) return {S_ISDIR(st.st_mode) ? EISDIR : EINVAL};
    const bool readOnly = (attributes & kFileAttributeReadOnly) != 0;
    if (const std::optional<uint32_t> bits = driverBits(fd.get())) {
        if (!setDriverBits(fd.get(), (*bits & ~kKeptBits) | (attributes & kKeptBits)))
            return {errno};
        // The vfat driver shows read-only in the mode by itself; ntfs-3g ignores the mode.
        return {};
    }
    const mode_t wanted = modeForReadOnly(st.st_mode & 07777, readOnly);
    if (wanted != (st.st_mode & 07777) && ::fchmod(fd.get(), wanted) != 0) return {errno};
    if ((attributes & (kFileAttributeHidden | kFileAttributeSystem)) != 0) return {ENOTSUP};
    return {};
}

}  // namespace sectorama
