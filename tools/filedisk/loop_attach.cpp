// SPDX-License-Identifier: GPL-3.0-or-later
#include "loop_attach.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/unique_fd.h"

namespace filedisk {

namespace {

// Another program may take the free device between asking and setting it up; then ask again.
constexpr int kTries = 8;

loop_info64 infoFor(const std::string& name, bool readOnly) {
    loop_info64 info{};
    info.lo_flags = readOnly ? LO_FLAGS_READ_ONLY : 0;
    // For losetup's listing only; the kernel's backing_file comes from the descriptor.
    std::copy_n(name.begin(), std::min(name.size(), sizeof info.lo_file_name - 1),
                info.lo_file_name);
    return info;
}

// LOOP_CONFIGURE sets the file and the flags at once; kernels before 5.8 lack it and get
// LOOP_SET_FD, which takes read-only from the descriptor's mode, and then the name. 0 or an errno.
int configure(int loopFd, int imageFd, const loop_info64& info) {
    loop_config config{};
    config.fd = static_cast<uint32_t>(imageFd);
    config.info = info;
    if (::ioctl(loopFd, LOOP_CONFIGURE, &config) == 0) return 0;
    if (errno != EINVAL && errno != ENOTTY) return errno;
    if (::ioctl(loopFd, LOOP_SET_FD, imageFd) != 0) return errno;
    loop_info64 named = info;
    named.lo_flags = 0;  // read-only is the descriptor's matter here, and cannot be set after
    ::ioctl(loopFd, LOOP_SET_STATUS64, &named);
    return 0;
}

}  // namespace

LoopAttachment attachLoop(int imageFd, const std::string& name, bool readOnly) {
    const sectorama::UniqueFd control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    if (!control.valid()) {
        return {{},
                errno == ENOENT
                    ? "no loop device: this system offers none (/dev/loop-control is missing)"
                    : std::string("no loop device: /dev/loop-control cannot be opened: ") +
                          std::strerror(errno)};
    }
    const loop_info64 info = infoFor(name, readOnly);
    int error = EBUSY;
    for (int i = 0; i < kTries && error == EBUSY; ++i) {
        const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
        if (number < 0) {
            error = errno;
            break;
        }
        const std::string device = "/dev/loop" + std::to_string(number);
        const sectorama::UniqueFd loop(::open(device.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
        error = loop.valid() ? configure(loop.get(), imageFd, info) : errno;
        if (error == 0) return {device, {}};
    }
    return {{}, "no loop device for " + name + ": " + std::strerror(error)};
}

}  // namespace filedisk
