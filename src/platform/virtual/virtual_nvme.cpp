// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/virtual_nvme.h"

#include <algorithm>
#include <fstream>
#include <span>

namespace sectorama {

namespace {

// Fills the field with blanks and copies the text in from its start, cut to the field length.
// Unlike ATA text, the byte order is kept as it is.
void putText(std::vector<uint8_t>& bytes, std::size_t at, std::size_t length,
             const std::string& text) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), length, uint8_t{' '});
    std::copy_n(text.begin(), std::min(length, text.size()),
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

class VirtualNvme final : public NvmeTransport {
  public:
    explicit VirtualNvme(NvmeDiskReplies replies) : replies_(std::move(replies)) {}

    bool adminRead(const NvmeAdminCommand& command, std::span<uint8_t> data) override {
        // The buffer is zeroed first, so a refused command, or any part the reply does not cover,
        // reads as zeros.
        std::fill(data.begin(), data.end(), uint8_t{0});
        const std::span<const uint8_t> source = sourceOf(command, data.size());
        std::copy(source.begin(), source.end(), data.begin());
        // Returning false signals a refused command, with the buffer left all zeros.
        return !source.empty();
    }

  private:
    // What the controller returns, or nothing for a command it refuses (Invalid Field).
    std::span<const uint8_t> sourceOf(const NvmeAdminCommand& command, std::size_t room) const {
        if (command.opcode == kNvmeAdminIdentify &&
            (command.cdw10 & 0xFF) == kNvmeIdentifyController && room == kNvmeIdentifyBytes) {
            return replies_.identify;
        }
        // The upper 16 bits of cdw10 are a zero-based dword count. For example, 127 means (127 +
        // 1) * 4 = 512 bytes.
        const std::size_t bytes = ((command.cdw10 >> 16) + std::size_t{1}) * 4;
        // The log page is served only if the requested length fits the recorded page and equals
        // the buffer. A shorter request gets the start of the page.
        if (command.opcode == kNvmeAdminGetLogPage &&
            (command.cdw10 & 0xFF) == kNvmeLogSmartHealth && bytes <= replies_.page.size() &&
            bytes == room) {
            return std::span<const uint8_t>(replies_.page).first(bytes);
        }
        return {};
    }

    NvmeDiskReplies replies_;
};

}  // namespace

std::vector<uint8_t> identifyControllerBytes(const std::string& model, const std::string& serial,
                                             const std::string& firmware) {
    // Bytes outside the three text fields stay zero.
    std::vector<uint8_t> bytes(kNvmeIdentifyBytes);
    putText(bytes, 4, 20, serial);
    putText(bytes, 24, 40, model);
    putText(bytes, 64, 8, firmware);
    return bytes;
}

std::optional<NvmeDiskReplies> loadNvmeDisk(const DiskConfig& disk, std::string& error) {
    const NvmeDiskConfig& nvme = *disk.nvme;
    // A file that cannot be opened leaves the stream failed without eof, so it is reported as
    // unreadable.
    std::ifstream in(nvme.page, std::ios::binary);
    // Reads one byte more than a page so that a longer file can be told apart from one of exactly
    // 512 bytes.
    std::vector<char> bytes(kNvmeSmartLogBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Hitting the end early sets eof together with fail and is not an error. Only a failure
    // without eof is a read error.
    if (!in && !in.eof()) {
        error = "nvme file '" + nvme.page.string() + "' cannot be read";
        return std::nullopt;
    }
    // Only exactly 512 bytes are accepted. An empty, short or longer file is refused.
    if (in.gcount() != static_cast<std::streamsize>(kNvmeSmartLogBytes)) {
        error = "nvme file '" + nvme.page.string() +
                "' is no SMART / Health Information log page (512 bytes)";
        return std::nullopt;
    }
    NvmeDiskReplies replies;
    std::copy_n(bytes.begin(), kNvmeSmartLogBytes, replies.page.begin());
    const auto orDefault = [](const std::string& text, std::string fallback) {
        return text.empty() ? fallback : text;
    };
    // Empty texts fall back as follows. The model uses the disk's model, or else "Virtual NVMe
    // Disk". The serial becomes "VNVME" plus the number, so disk 2 gets "VNVME2". The firmware
    // becomes "1.0".
    replies.identify = identifyControllerBytes(
        orDefault(nvme.model, disk.model.empty() ? "Virtual NVMe Disk" : disk.model),
        orDefault(nvme.serial, "VNVME" + std::to_string(disk.number)),
        orDefault(nvme.firmware, "1.0"));
    return replies;
}

std::unique_ptr<NvmeTransport> openVirtualNvme(NvmeDiskReplies replies) {
    return std::make_unique<VirtualNvme>(std::move(replies));
}

}  // namespace sectorama
