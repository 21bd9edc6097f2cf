// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/sg_io_smart.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/linux/ata_pass_through.h"
#include "platform/linux/usb_bridge.h"

namespace sectorama {

namespace {

// Longer than a disk takes to spin up.
constexpr unsigned kTimeoutMs = 60'000;
// The first SG_IO version with the sg_io_hdr interface.
constexpr int kSgVersionWithSgIo = 30000;
// The buffer for sense data; sb_len_wr later says how much of it the kernel filled.
constexpr std::size_t kSenseBytes = 32;

class SgIoSmartTransport final : public SmartTransport {
  public:
    SgIoSmartTransport(UniqueFd fd, IoctlCall ioctl, SatRoute route)
        : fd_(std::move(fd)), ioctl_(std::move(ioctl)), route_(std::move(route)) {}

    bool bridgePassesNothing() const override {
        // Set only for a USB bridge whose forms were all refused, leaving form_ past the end; a
        // direct disk never reports this.
        return route_.usbBridge && form_ >= route_.forms.size();
    }

    bool version() override {
        int version = 0;
        // A failed ioctl, or an sg driver older than the sg_io_hdr interface, gives false.
        return ioctl_(fd_.get(), SG_GET_VERSION_NUM, &version) == 0 &&
               version >= kSgVersionWithSgIo;
    }

    bool sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) override {
        // The reply is cleared first, so every false return leaves it zeroed.
        std::fill(reply.begin(), reply.end(), uint8_t{0});
        const std::optional<AtaCommand> command = ataCommandOf(block);
        // A block that ataCommandOf cannot read, or one that moves data, is refused without
        // touching the device.
        if (!command || command->protocol != AtaProtocol::NonData) return false;
        return run(*command, {});
    }

    bool receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) override {
        std::fill(reply.begin(), reply.end(), uint8_t{0});
        const std::optional<AtaCommand> command = ataCommandOf(block);
        // The reply must hold the header plus one full sector, or nothing is sent.
        if (!command || command->protocol != AtaProtocol::PioDataIn ||
            reply.size() < kSmartDataReplyBytes) {
            return false;
        }
        std::array<uint8_t, kSmartDataBytes> data{};
        if (!run(*command, data)) return false;
        // The sector goes after the header, and the first two header bytes give its length, low
        // byte first.
        std::copy(data.begin(), data.end(), reply.begin() + kSmartReplyHeaderBytes);
        reply[0] = static_cast<uint8_t>(kSmartDataBytes & 0xFF);
        reply[1] = static_cast<uint8_t>(kSmartDataBytes >> 8);
        return true;
    }

  private:
    // One command in the form the disk took, or, until one came through, in each form in turn
    // while the device refuses them; `data` (empty for a non-data command) receives the sector.
    bool run(const AtaCommand& command, std::span<uint8_t> data) {
        // form_ persists across calls: after one success, later commands start at that form and
        // stay on it.
        for (; form_ < route_.forms.size(); ++form_) {
            const AtaResult result = send(route_.forms[form_], command, data);
            if (result.outcome == AtaOutcome::Ok) {
                settled_ = true;
                return true;
            }
            // A form counts as refused on NotSupported, or on a failure whose sense data carries
            // no ATA status. A failure with ATA status is the drive's own answer, so another form
            // would not help.
            const bool formRefused =
                result.outcome == AtaOutcome::NotSupported ||
                (result.outcome == AtaOutcome::Failed && !(result.sense && result.sense->ata));
            // After a success or a failure from the drive, the command simply fails. Otherwise the
            // next form is tried: a bridge that refuses Ata16 moves on to Ata12.
            if (settled_ || !formRefused) return false;
        }
        return false;
    }

    AtaResult send(PassThroughForm form, const AtaCommand& command, std::span<uint8_t> data) {
        std::vector<uint8_t> cdb = passThroughCdb(form, command);
        std::array<uint8_t, kSenseBytes> sense{};
        sg_io_hdr_t header{};
        header.interface_id = 'S';
        // The direction follows the buffer: an empty span means a non-data command.
        header.dxfer_direction = data.empty() ? SG_DXFER_NONE : SG_DXFER_FROM_DEV;
        header.cmd_len = static_cast<unsigned char>(cdb.size());
        header.cmdp = cdb.data();
        header.dxfer_len = static_cast<unsigned>(data.size());
        header.dxferp = data.empty() ? nullptr : data.data();
        header.mx_sb_len = static_cast<unsigned char>(sense.size());
        header.sbp = sense.data();
        header.timeout = kTimeoutMs;
        SgIoReply reply;
        const int rc = ioctl_(fd_.get(), SG_IO, &header);
        // ioctl_ returns -errno, so negating it gives the errno. A positive status from the driver
        // is recorded as no ioctl error, and judgeSgIo decides from the header fields.
        reply.ioctlError = rc < 0 ? -rc : 0;
        reply.info = header.info;
        reply.hostStatus = header.host_status;
        reply.driverStatus = header.driver_status;
        reply.scsiStatus = header.status;
        // Only the sense bytes the kernel wrote are passed on, capped at the buffer size.
        reply.sense = std::span<const uint8_t>(sense).first(
            std::min<std::size_t>(header.sb_len_wr, sense.size()));
        reply.residual = header.resid;
        AtaResult result = judgeSgIo(reply, !data.empty());
        // A failed transfer leaves no partial sector for the caller.
        if (result.outcome != AtaOutcome::Ok) std::fill(data.begin(), data.end(), uint8_t{0});
        return result;
    }

    UniqueFd fd_;
    IoctlCall ioctl_;
    SatRoute route_;
    std::size_t form_ = 0;  // the form in use; past the end when the device took none
    bool settled_ = false;  // a command came through in route_.forms[form_]
};

}  // namespace

IoctlCall systemIoctl() {
    return [](int fd, unsigned long request, void* argument) {
        // Some drivers answer with a positive status of their own (NVMe's command status).
        const int rc = ::ioctl(fd, request, argument);
        // Only a negative result is turned into -errno, so the error can be read from the return
        // value alone; zero and positive statuses pass through unchanged.
        return rc < 0 ? -errno : rc;
    };
}

std::unique_ptr<SmartTransport> makeSgIoSmartTransport(UniqueFd fd, IoctlCall ioctl,
                                                       SatRoute route) {
    return std::make_unique<SgIoSmartTransport>(std::move(fd), std::move(ioctl), std::move(route));
}

SmartOpenResult openSgIoSmart(const BlockDevice& disk, IoctlCall ioctl) {
    UniqueFd fd(::open(disk.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return {nullptr, {errno}};
    const std::optional<UsbId> bridge = usbBridgeOf(disk.diskSysfsDir);
    // The forms depend on whether a USB device was found above the disk in sysfs; usbBridge
    // records that for bridgePassesNothing.
    SatRoute route{passThroughForms(bridge, knownBridges()), bridge.has_value()};
    return {makeSgIoSmartTransport(std::move(fd), std::move(ioctl), std::move(route)), {}};
}

}  // namespace sectorama
