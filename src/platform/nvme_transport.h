// SPDX-License-Identifier: GPL-3.0-or-later
// The NVMe admin commands a disk answers, as the command's fields in and the data page out: the
// core builds the commands and decodes the pages, so the same code runs against a real controller
// and against a virtual machine's recorded pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/types.h"

namespace sectorama {

inline constexpr uint8_t kNvmeAdminGetLogPage = 0x02;
inline constexpr uint8_t kNvmeAdminIdentify = 0x06;
inline constexpr uint8_t kNvmeIdentifyController = 0x01;  // CNS in cdw10
inline constexpr uint8_t kNvmeLogSmartHealth = 0x02;      // LID in cdw10 bits 7:0
inline constexpr uint32_t kNvmeAllNamespaces = 0xFFFFFFFF;
inline constexpr std::size_t kNvmeIdentifyBytes = 4096;
inline constexpr std::size_t kNvmeSmartLogBytes = 512;

// The fields of an admin command that reads a page; the data pointer and length are the
// transport's, from the span it is handed.
struct NvmeAdminCommand {
    uint8_t opcode = 0;
    uint32_t nsid = 0;
    uint32_t cdw10 = 0;
    uint32_t cdw11 = 0;
    bool operator==(const NvmeAdminCommand&) const = default;
};

// One open admin channel to an NVMe controller; destroying it closes the device.
class NvmeTransport {
  public:
    virtual ~NvmeTransport() = default;
    NvmeTransport() = default;
    NvmeTransport(const NvmeTransport&) = delete;
    NvmeTransport& operator=(const NvmeTransport&) = delete;

    // Sends the command with `data` as its buffer (controller to host). False when the device or
    // the controller refused it (a nonzero NVMe status); `data` is then all zero.
    virtual bool adminRead(const NvmeAdminCommand& command, std::span<uint8_t> data) = 0;
};

struct NvmeOpenResult {
    std::unique_ptr<NvmeTransport> transport;
    OsError error;  // ENODEV: the disk is no NVMe device
    bool ok() const { return transport != nullptr; }
};

}  // namespace sectorama
