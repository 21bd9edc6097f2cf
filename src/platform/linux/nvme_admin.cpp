// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/nvme_admin.h"

#include <fcntl.h>
#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace sectorama {

namespace {

// As long as a controller may take to come back from a reset.
constexpr uint32_t kTimeoutMs = 60'000;

class NvmeAdminTransport final : public NvmeTransport {
  public:
    NvmeAdminTransport(UniqueFd fd, IoctlCall ioctl)
        : fd_(std::move(fd)), ioctl_(std::move(ioctl)) {}

    bool adminRead(const NvmeAdminCommand& command, std::span<uint8_t> data) override {
        // Zeroed first, so any bytes the controller does not write read as zero.
        std::fill(data.begin(), data.end(), uint8_t{0});
        nvme_admin_cmd cmd{};
        cmd.opcode = command.opcode;
        cmd.nsid = command.nsid;
        // The kernel takes the buffer address as an integer, and the controller writes up to
        // data_len bytes there.
        cmd.addr = reinterpret_cast<uintptr_t>(data.data());
        cmd.data_len = static_cast<uint32_t>(data.size());
        cmd.cdw10 = command.cdw10;
        cmd.cdw11 = command.cdw11;
        cmd.timeout_ms = kTimeoutMs;
        // 0 when done; -errno when the kernel refused it; the NVMe status when the controller did.
        if (ioctl_(fd_.get(), NVME_IOCTL_ADMIN_CMD, &cmd) == 0) return true;
        // Cleared again so that a failed command, whether the kernel or the controller refused it,
        // returns no partial page.
        std::fill(data.begin(), data.end(), uint8_t{0});
        return false;
    }

  private:
    UniqueFd fd_;
    IoctlCall ioctl_;
};

}  // namespace

std::unique_ptr<NvmeTransport> makeNvmeAdminTransport(UniqueFd fd, IoctlCall ioctl) {
    return std::make_unique<NvmeAdminTransport>(std::move(fd), std::move(ioctl));
}

NvmeOpenResult openNvmeAdmin(const BlockDevice& disk, IoctlCall ioctl) {
    // rfind at position 0 is a prefix test: "nvme0n1" passes, and "sda" gets ENODEV without being
    // opened.
    if (disk.name.rfind("nvme", 0) != 0) return {nullptr, {ENODEV}};
    UniqueFd fd(::open(disk.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return {nullptr, {errno}};
    // The descriptor is moved into the transport, which then holds the only handle to it.
    return {makeNvmeAdminTransport(std::move(fd), std::move(ioctl)), {}};
}

}  // namespace sectorama
