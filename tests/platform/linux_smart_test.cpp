// SPDX-License-Identifier: GPL-3.0-or-later
// S.M.A.R.T. on Linux: the ATA PASS-THROUGH(16) CDBs the commands become, the judgement of
// what SG_IO brings back (sense data of both formats), through a scripted ioctl in place of a
// SAT disk, which these machines do not have; and a loop disk, which gives no data and no error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "diagnostics/smart_commands.h"
#include "diagnostics/smart_status.h"
#include "platform/linux/ata_pass_through.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/nvme_admin.h"
#include "platform/linux/sg_io_smart.h"
#include "platform/linux/usb_bridge.h"
#include "support/loop_device.h"
#include "support/scripted_views.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns text such as "85 08 0E" into bytes. Spaces are skipped and the other characters are taken
// two at a time as one hexadecimal byte. hex("") gives an empty vector.
Bytes hex(const char* text) {
    Bytes out;
    for (std::size_t i = 0; text[i] != '\0';) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Plays a SAT disk: records every SG_IO header and answers with the scripted reply.
struct ScriptedSatDisk {
    // One SG_IO request as the transport built it: the CDB bytes, the transfer direction and
    // length, the timeout, and the room it gave for sense data.
    struct Sent {
        Bytes cdb;
        int direction;
        unsigned length;
        unsigned timeout;
        unsigned senseRoom;
    };
    std::vector<Sent> sent;
    int versionResult = 0;  // 0 or -errno for SG_GET_VERSION_NUM
    // Returned through SG_GET_VERSION_NUM. VersionIsTheDevicesSgIoSupport shows that this value is
    // accepted and that 20000 is not.
    int version = 30527;
    // The return value of the SG_IO ioctl itself, separate from the statuses written into the
    // header.
    int ioctlResult = 0;
    Bytes data;   // written into the data buffer, even when the command then fails
    Bytes sense;  // written into the sense buffer
    uint8_t status = 0;
    uint16_t hostStatus = 0;
    uint16_t driverStatus = 0;
    // Copied into the header's resid.
    int resid = 0;
    // CDB opcodes answered with ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE, as a bridge that
    // does not pass them.
    std::vector<uint8_t> refusedOpcodes;

    // The lambda captures this, so the ScriptedSatDisk must outlive every transport built from it.
    // The tests declare the disk first, so the transport is destroyed before it. Requests other
    // than the two sg ones get -ENOTTY. Every SG_IO request is recorded in sent before it is
    // answered, whether it is refused or not.
    IoctlCall call() {
        return [this](int, unsigned long request, void* argument) {
            if (request == SG_GET_VERSION_NUM) {
                *static_cast<int*>(argument) = version;
                return versionResult;
            }
            if (request != SG_IO) return -ENOTTY;
            auto& h = *static_cast<sg_io_hdr_t*>(argument);
            EXPECT_EQ(h.interface_id, 'S');
            sent.push_back({Bytes(h.cmdp, h.cmdp + h.cmd_len), h.dxfer_direction, h.dxfer_len,
                            h.timeout, h.mx_sb_len});
            // A refused opcode gets the scripted refusal sense and a check status, while the ioctl
            // itself still returns 0. The transport therefore sees a command rejected by the
            // device, not by the kernel.
            if (std::find(refusedOpcodes.begin(), refusedOpcodes.end(), h.cmdp[0]) !=
                refusedOpcodes.end()) {
                const Bytes refusal = hex("70 00 05 00 00 00 00 0A 00 00 00 00 20 00");
                std::memcpy(h.sbp, refusal.data(), refusal.size());
                h.sb_len_wr = static_cast<unsigned char>(refusal.size());
                h.status = 0x02;
                h.driver_status = 0x08;
                h.host_status = 0;
                h.info = SG_INFO_CHECK;
                return 0;
            }
            // Data and sense are each cut to the room the request gave, so a longer script never
            // writes past the caller's buffers.
            if (h.dxferp != nullptr && !data.empty()) {
                std::memcpy(h.dxferp, data.data(), std::min<std::size_t>(data.size(), h.dxfer_len));
            }
            if (!sense.empty())
                std::memcpy(h.sbp, sense.data(), std::min<std::size_t>(sense.size(), h.mx_sb_len));
            h.sb_len_wr =
                static_cast<unsigned char>(std::min<std::size_t>(sense.size(), h.mx_sb_len));
            h.status = status;
            h.host_status = hostStatus;
            h.driver_status = driverStatus;
            h.resid = resid;
            // SG_INFO_CHECK is set exactly when at least one of the three statuses is nonzero.
            h.info = (status != 0 || hostStatus != 0 || driverStatus != 0) ? SG_INFO_CHECK : 0;
            return ioctlResult;
        };
    }
    // Built over a descriptor for /dev/null, which the scripted call never uses. The route
    // defaults to an empty SatRoute, and with it these tests see only one form sent.
    std::unique_ptr<SmartTransport> transport(SatRoute route = {}) {
        return makeSgIoSmartTransport(UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)), call(),
                                      std::move(route));
    }
};

TEST(SgIoSmart, EachCommandBecomesTheVerifiedPassThroughCdb) {
    struct Case {
        SmartCommand command;
        const char* cdb;
        int direction;
    };
    // The expected CDB for each command. The three data commands read one 512-byte sector from the
    // device; Enable moves no data.
    const Case cases[] = {
        {SmartCommand::Identify, "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00",
         SG_DXFER_FROM_DEV},
        {SmartCommand::ReadData, "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00",
         SG_DXFER_FROM_DEV},
        {SmartCommand::ReadThresholds, "85 08 0E 00 D1 00 01 00 01 00 4F 00 C2 00 B0 00",
         SG_DXFER_FROM_DEV},
        {SmartCommand::Enable, "85 06 0C 00 D8 00 00 00 01 00 4F 00 C2 00 B0 00", SG_DXFER_NONE},
    };
    for (const Case& c : cases) {
        ScriptedSatDisk disk;
        auto transport = disk.transport();
        const SmartCommandBlock block = smartCommandBlock(c.command, 1, true);
        std::array<uint8_t, kSmartDataReplyBytes> reply{};
        // Enable carries no data, so it goes through sendCommand with only the reply header. The
        // other commands need the full reply to hold their sector.
        const bool ok =
            c.command == SmartCommand::Enable
                ? transport->sendCommand(block, std::span(reply).first(kSmartReplyHeaderBytes))
                : transport->receiveData(block, reply);
        EXPECT_TRUE(ok);
        ASSERT_EQ(disk.sent.size(), 1u);
        EXPECT_EQ(disk.sent[0].cdb, hex(c.cdb)) << static_cast<int>(c.command);
        EXPECT_EQ(disk.sent[0].direction, c.direction);
        // The transfer length is 512 for the data commands and 0 for Enable.
        EXPECT_EQ(disk.sent[0].length, c.direction == SG_DXFER_NONE ? 0u : 512u);
        // sg_io_hdr timeouts are in milliseconds, so 60000 is one minute.
        EXPECT_EQ(disk.sent[0].timeout, 60000u);
        EXPECT_GE(disk.sent[0].senseRoom, 32u);
    }
}

TEST(SgIoSmart, BothCdbFormsCarryTheRegistersAtTheirSatPlaces) {
    const struct {
        SmartCommand command;
        const char* cdb16;
        const char* cdb12;
    } cases[] = {
        {SmartCommand::Identify, "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00",
         "A1 08 0E 00 01 00 00 00 00 EC 00 00"},
        {SmartCommand::ReadData, "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00",
         "A1 08 0E D0 01 00 4F C2 00 B0 00 00"},
        {SmartCommand::ReadThresholds, "85 08 0E 00 D1 00 01 00 01 00 4F 00 C2 00 B0 00",
         "A1 08 0E D1 01 01 4F C2 00 B0 00 00"},
        {SmartCommand::Enable, "85 06 0C 00 D8 00 00 00 01 00 4F 00 C2 00 B0 00",
         "A1 06 0C D8 00 01 4F C2 00 B0 00 00"},
    };
    for (const auto& c : cases) {
        // The command block becomes ATA registers once, and both CDB forms are built from those
        // same registers.
        const std::optional<AtaCommand> command =
            ataCommandOf(smartCommandBlock(c.command, 0, true));
        ASSERT_TRUE(command);
        EXPECT_EQ(passThroughCdb(PassThroughForm::Ata16, *command), hex(c.cdb16));
        EXPECT_EQ(passThroughCdb(PassThroughForm::Ata12, *command), hex(c.cdb12));
        // A SAT device reads the same command back out of either form.
        EXPECT_EQ(ataCommandOfCdb(hex(c.cdb16)), command);
        EXPECT_EQ(ataCommandOfCdb(hex(c.cdb12)), command);
    }
    // Not a pass-through CDB, or one with a protocol the program never sends (PIO data-out).
    EXPECT_FALSE(ataCommandOfCdb(hex("A1 08 0E 00 01 00 00 00 00 EC 00")));
    // The 11-byte CDB just above is one byte short of a 12-byte form and is rejected. So is a CDB
    // whose first byte is neither pass-through opcode. So is a 12-byte form that differs from
    // Identify's only in its second and third bytes.
    EXPECT_FALSE(ataCommandOfCdb(hex("12 00 00 00 24 00")));
    EXPECT_FALSE(ataCommandOfCdb(hex("A1 0A 06 00 01 00 00 00 00 EC 00 00")));
}

TEST(SgIoSmart, ABridgeThatRefusesTheLongFormGetsTheShortOneFromThenOn) {
    ScriptedSatDisk disk;
    disk.refusedOpcodes = {0x85};
    // The route offers the 16-byte form first and the 12-byte form second.
    auto transport = disk.transport({{PassThroughForm::Ata16, PassThroughForm::Ata12}, true});
    std::array<uint8_t, kSmartDataReplyBytes> reply{};
    EXPECT_TRUE(transport->sendCommand(smartCommandBlock(SmartCommand::Enable, 0, true),
                                       std::span(reply).first(kSmartReplyHeaderBytes)));
    EXPECT_TRUE(transport->receiveData(smartCommandBlock(SmartCommand::ReadData, 0, true), reply));
    // Three requests are sent. Enable goes out in the long form and is refused, then goes out
    // again in the short form. ReadData goes straight to the short form, which shows that the
    // transport remembers the refusal.
    ASSERT_EQ(disk.sent.size(), 3u);
    EXPECT_EQ(disk.sent[0].cdb[0], 0x85);
    EXPECT_EQ(disk.sent[1].cdb, hex("A1 06 0C D8 00 01 4F C2 00 B0 00 00"));
    EXPECT_EQ(disk.sent[2].cdb, hex("A1 08 0E D0 01 00 4F C2 00 B0 00 00"));
    // One of the forms was passed, so the bridge is not reported as passing nothing.
    EXPECT_FALSE(transport->bridgePassesNothing());
}

TEST(SgIoSmart, ABridgeThatRefusesBothFormsSaysSoAndADirectDiskNever) {
    const struct {
        const char* name;
        SatRoute route;
        std::size_t sent;
        bool passesNothing;
    } cases[] = {
        {"USB bridge", {{PassThroughForm::Ata16, PassThroughForm::Ata12}, true}, 2, true},
        {"known 12-byte bridge", {{PassThroughForm::Ata12, PassThroughForm::Ata16}, true}, 2, true},
        {"direct disk", {}, 1, false},
    };
    // Both opcodes are refused. A route with two forms tries each of them once, while the empty
    // route sends a single request. Only the two bridge routes then report that nothing passes.
    for (const auto& c : cases) {
        ScriptedSatDisk disk;
        disk.refusedOpcodes = {0x85, 0xA1};
        auto transport = disk.transport(c.route);
        std::array<uint8_t, kSmartReplyHeaderBytes> reply{};
        EXPECT_FALSE(
            transport->sendCommand(smartCommandBlock(SmartCommand::Enable, 0, true), reply));
        EXPECT_EQ(disk.sent.size(), c.sent) << c.name;
        EXPECT_EQ(disk.sent[0].cdb[0], c.route.forms[0] == PassThroughForm::Ata12 ? 0xA1 : 0x85);
        EXPECT_EQ(transport->bridgePassesNothing(), c.passesNothing) << c.name;
        // Nothing more is sent once every form was refused.
        EXPECT_FALSE(
            transport->sendCommand(smartCommandBlock(SmartCommand::Enable, 0, true), reply));
        EXPECT_EQ(disk.sent.size(), c.sent) << c.name;
    }
}

TEST(SgIoSmart, ADriveThatAbortsACommandIsNoReasonToChangeTheForm) {
    ScriptedSatDisk disk;
    // The drive aborted the command and the bridge carried that answer back. The transport
    // therefore keeps the form and sends only one request.
    disk.sense = hex("72 0B 00 00 00 00 00 0E 09 0C 00 04 00 00 00 00 00 4F 00 C2 00 51");
    disk.status = 0x02;
    disk.driverStatus = 0x08;
    auto transport = disk.transport({{PassThroughForm::Ata16, PassThroughForm::Ata12}, true});
    std::array<uint8_t, kSmartReplyHeaderBytes> reply{};
    EXPECT_FALSE(transport->sendCommand(smartCommandBlock(SmartCommand::Enable, 0, true), reply));
    EXPECT_EQ(disk.sent.size(), 1u);
    EXPECT_FALSE(transport->bridgePassesNothing());
}

TEST(UsbBridges, AKnownBridgesFormGoesFirst) {
    const KnownBridge known[] = {{{0x1234, 0x5678}, PassThroughForm::Ata12}};
    using F = PassThroughForm;
    // With no USB id, only the 16-byte form is offered. A known id puts that bridge's form first
    // and the other form after it. An unknown id, here differing from the known one by one in the
    // product, gets 16 then 12.
    EXPECT_EQ(passThroughForms(std::nullopt, known), std::vector{F::Ata16});
    EXPECT_EQ(passThroughForms(UsbId{0x1234, 0x5678}, known), (std::vector{F::Ata12, F::Ata16}));
    EXPECT_EQ(passThroughForms(UsbId{0x1234, 0x5679}, known), (std::vector{F::Ata16, F::Ata12}));
}

TEST(UsbBridges, TheBridgeIsFoundAboveTheDisksDeviceInSysfs) {
    test::TempDir sys;
    // A fake sysfs tree inside a temporary directory. The USB device's directory holds idVendor
    // and idProduct, and the SCSI device sits several levels below it.
    const std::filesystem::path usb = sys / "devices/pci0000:00/usb2/2-1";
    const std::filesystem::path scsi = usb / "2-1:1.0/host6/target6:0:0/6:0:0:0";
    std::filesystem::create_directories(scsi);
    std::ofstream(usb / "idVendor") << "152d\n";
    std::ofstream(usb / "idProduct") << "0578\n";
    std::filesystem::create_directories(sys / "block/sdb");
    // block/sdb/device is a symlink into the SCSI device. usbBridgeOf must follow it and climb to
    // the directory with the ids, which are read as hexadecimal 0x152d and 0x0578.
    std::filesystem::create_directory_symlink(scsi, sys / "block/sdb/device");
    EXPECT_EQ(usbBridgeOf(sys / "block/sdb"), (UsbId{0x152d, 0x0578}));

    const std::filesystem::path sata = sys / "devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0";
    std::filesystem::create_directories(sata);
    std::filesystem::create_directories(sys / "block/sda");
    std::filesystem::create_directory_symlink(sata, sys / "block/sda/device");
    // A disk on an ATA path has no USB ancestor. A block directory that does not exist yields no
    // bridge.
    EXPECT_FALSE(usbBridgeOf(sys / "block/sda"));
    EXPECT_FALSE(usbBridgeOf(sys / "block/none"));
}

// Plays an NVMe controller: keeps the admin command and fills its buffer, or answers a status.
TEST(NvmeAdmin, TheCommandGoesOutWhole) {
    // Copy of the last admin command the fake ioctl received.
    nvme_admin_cmd seen{};
    // What the fake ioctl returns; set below to a controller status and then to an error.
    int answer = 0;
    IoctlCall call = [&](int, unsigned long request, void* argument) {
        EXPECT_EQ(request, NVME_IOCTL_ADMIN_CMD);
        seen = *static_cast<nvme_admin_cmd*>(argument);
        // Fills the caller's buffer through the address in the command, so the test can see that
        // the read landed in page.
        std::memset(reinterpret_cast<void*>(seen.addr), 0x5A, seen.data_len);
        return answer;
    };
    auto nvme = makeNvmeAdminTransport(UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)), call);
    std::vector<uint8_t> page(512);
    // The opcode, namespace and cdw10 given must arrive unchanged in the command. The transport
    // fills in the buffer's address and length, and sets a nonzero timeout.
    ASSERT_TRUE(nvme->adminRead({0x02, 0xFFFFFFFF, 0x007F0002, 0}, page));
    EXPECT_EQ(seen.opcode, 0x02);
    EXPECT_EQ(seen.nsid, 0xFFFFFFFFu);
    EXPECT_EQ(seen.cdw10, 0x007F0002u);
    EXPECT_EQ(seen.data_len, 512u);
    EXPECT_EQ(seen.addr, reinterpret_cast<uintptr_t>(page.data()));
    EXPECT_GT(seen.timeout_ms, 0u);
    EXPECT_EQ(page[511], 0x5A);
    // The controller's status (Invalid Field in Command), and a refused ioctl: no data either way.
    for (const int refusal : {0x4002, -EACCES}) {
        answer = refusal;
        EXPECT_FALSE(nvme->adminRead({0x02, 0xFFFFFFFF, 0x007F0002, 0}, page));
        // The fake fills the buffer with 0x5A before returning the refusal. All zeros here
        // therefore shows that adminRead clears the buffer when it fails.
        EXPECT_EQ(page, std::vector<uint8_t>(512)) << refusal;
    }
}

TEST(NvmeAdmin, OnlyNvmeDisksOpenAnAdminChannel) {
    BlockDevice sata;
    sata.name = "sda";
    sata.node = "/dev/null";
    // A block device named sda is turned away with ENODEV, with the real ioctl in place of a
    // scripted one.
    EXPECT_EQ(openNvmeAdmin(sata, systemIoctl()).error.code, ENODEV);
}

TEST(SgIoSmart, DataArriveAtReplyByte16AndAFailedCommandLeavesZeros) {
    ScriptedSatDisk disk;
    // A sector of sample attributes, used as the disk's answer to ReadData.
    disk.data = test::attributeSector(test::sampleAttributes());
    auto transport = disk.transport();
    std::array<uint8_t, kSmartDataReplyBytes> reply{};
    ASSERT_TRUE(transport->receiveData(smartCommandBlock(SmartCommand::ReadData, 0, true), reply));
    // The sector lands after the reply header, not at its start.
    EXPECT_TRUE(
        std::equal(disk.data.begin(), disk.data.end(), reply.begin() + kSmartReplyHeaderBytes));

    disk.sense = hex("72 0B 00 00 00 00 00 0E 09 0C 00 04 00 00 00 00 00 4F 00 C2 00 51");
    disk.status = 0x02;
    disk.driverStatus = 0x08;
    // The reply is filled with 0x77, and the scripted disk writes its data into the buffer before
    // the command fails. An all-zero reply afterwards shows that a failed command clears it.
    reply.fill(0x77);
    EXPECT_FALSE(transport->receiveData(smartCommandBlock(SmartCommand::ReadData, 0, true), reply));
    EXPECT_EQ(reply, (std::array<uint8_t, kSmartDataReplyBytes>{}));
}

TEST(SgIoSmart, OnlyTheFourCommandsEverReachTheDisk) {
    ScriptedSatDisk disk;
    auto transport = disk.transport();
    // Identify with its command byte changed and ReadData with its features byte changed make
    // blocks the transport must refuse.
    SmartCommandBlock writeDma = smartCommandBlock(SmartCommand::Identify, 0, true);
    writeDma[kBlockCommand] = 0xCA;
    SmartCommandBlock smartWriteLog = smartCommandBlock(SmartCommand::ReadData, 0, true);
    smartWriteLog[kBlockFeatures] = 0xD6;
    std::array<uint8_t, kSmartDataReplyBytes> reply{};
    EXPECT_FALSE(transport->receiveData(writeDma, reply));
    EXPECT_FALSE(transport->receiveData(smartWriteLog, reply));
    EXPECT_FALSE(transport->sendCommand(smartWriteLog, reply));
    // A data command is no command without data, and the other way round.
    EXPECT_FALSE(transport->sendCommand(smartCommandBlock(SmartCommand::ReadData, 0, true), reply));
    EXPECT_FALSE(transport->receiveData(smartCommandBlock(SmartCommand::Enable, 0, true), reply));
    // Nothing reached the scripted disk, so every one of these refusals was made before SG_IO.
    EXPECT_TRUE(disk.sent.empty());
}

TEST(SgIoSmart, VersionIsTheDevicesSgIoSupport) {
    ScriptedSatDisk disk;
    // By default the scripted disk answers with version 30527 and success.
    EXPECT_TRUE(disk.transport()->version());
    disk.versionResult = -ENOTTY;
    EXPECT_FALSE(disk.transport()->version());
    disk.versionResult = 0;
    // A version that is reported successfully but is 20000 also counts as no SG_IO support.
    disk.version = 20000;
    EXPECT_FALSE(disk.transport()->version());
}

TEST(PassThroughSense, BothFormatsDecode) {
    // Descriptor-format sense yields the ATA registers as well as key, ASC and ASCQ.
    const std::optional<SenseData> descriptor =
        parseSense(hex("72 01 00 1D 00 00 00 0E 09 0C 00 04 00 01 00 02 00 4F 00 C2 A0 51"));
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->key, 0x01);
    EXPECT_EQ(descriptor->asc, 0x00);
    EXPECT_EQ(descriptor->ascq, 0x1D);
    ASSERT_TRUE(descriptor->ata);
    EXPECT_EQ(descriptor->ata->error, 0x04);
    EXPECT_EQ(descriptor->ata->count, 0x01);
    EXPECT_EQ(descriptor->ata->lbaLow, 0x02);
    EXPECT_EQ(descriptor->ata->lbaMid, 0x4F);
    EXPECT_EQ(descriptor->ata->lbaHigh, 0xC2);
    EXPECT_EQ(descriptor->ata->device, 0xA0);
    EXPECT_EQ(descriptor->ata->status, 0x51);

    // Fixed format: key, ASC and ASCQ only, whatever stands where older kernels put registers.
    const std::optional<SenseData> fixed =
        parseSense(hex("70 00 0B 04 51 A0 01 00 00 00 00 00 00 1D 00 00 00 00"));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->key, 0x0B);
    EXPECT_EQ(fixed->asc, 0x00);
    EXPECT_EQ(fixed->ascq, 0x1D);
    EXPECT_FALSE(fixed->ata);

    // An empty sense, one with an unknown first byte, and a two-byte one all give no SenseData.
    EXPECT_FALSE(parseSense(hex("")));
    EXPECT_FALSE(parseSense(hex("7F 00 00")));
    EXPECT_FALSE(parseSense(hex("72 05")));
    // A descriptor that claims more than the sense holds is not read.
    EXPECT_FALSE(parseSense(hex("72 0B 00 00 00 00 00 0E 09 0C 00 04"))->ata);
}

TEST(PassThroughSense, JudgementOfTheReply) {
    struct Case {
        const char* name;
        SgIoReply reply;
        Bytes sense;
        bool dataIn;
        AtaOutcome expected;
    };
    // ENOTTY from the ioctl gives NotSupported, while EIO only fails. Timeouts from the host or
    // the driver give Timeout. Sense saying the command is not SAT, in either format, gives
    // NotSupported, and a drive that aborted gives Refused. A sense without the check flag and a
    // check without sense are both Failed rather than Ok.
    const Case cases[] = {
        {"clean", {}, {}, true, AtaOutcome::Ok},
        {"short transfer", {0, 0, 0, 0, 0, {}, 12}, {}, true, AtaOutcome::Failed},
        {"no SG_IO", {ENOTTY, 0, 0, 0, 0, {}, 0}, {}, true, AtaOutcome::NotSupported},
        {"ioctl error", {EIO, 0, 0, 0, 0, {}, 0}, {}, true, AtaOutcome::Failed},
        {"host timeout", {0, SG_INFO_CHECK, 3, 0, 0, {}, 0}, {}, true, AtaOutcome::Timeout},
        {"host error", {0, SG_INFO_CHECK, 5, 0, 0, {}, 0}, {}, true, AtaOutcome::Failed},
        {"driver timeout", {0, SG_INFO_CHECK, 0, 6, 0, {}, 0}, {}, false, AtaOutcome::Timeout},
        {"not SAT, fixed sense",
         {0, SG_INFO_CHECK, 0, 8, 2, {}, 0},
         hex("70 00 05 00 00 00 00 0A 00 00 00 00 20 00 00 00 00 00"),
         true,
         AtaOutcome::NotSupported},
        {"not SAT, descriptor sense",
         {0, SG_INFO_CHECK, 0, 8, 2, {}, 0},
         hex("72 05 24 00 00 00 00 00"),
         true,
         AtaOutcome::NotSupported},
        {"drive aborts",
         {0, SG_INFO_CHECK, 0, 8, 2, {}, 0},
         hex("72 0B 00 00 00 00 00 0E 09 0C 00 04 00 00 00 00 00 4F 00 C2 00 51"),
         true,
         AtaOutcome::Refused},
        {"medium error",
         {0, SG_INFO_CHECK, 0, 8, 2, {}, 0},
         hex("72 03 11 00 00 00 00 00"),
         true,
         AtaOutcome::Failed},
        {"sense without check", {}, hex("72 01 00 1D 00 00 00 00"), false, AtaOutcome::Failed},
        {"check condition without sense", {0, 0, 0, 0, 2, {}, 0}, {}, false, AtaOutcome::Failed},
    };
    for (const Case& c : cases) {
        // A copy, so the case's own sense can be set on it before judging.
        SgIoReply reply = c.reply;
        reply.sense = c.sense;
        EXPECT_EQ(judgeSgIo(reply, c.dataIn).outcome, c.expected) << c.name;
    }
}

// A loop disk passes no ATA commands: the query ends without data and without a message, and the
// size still comes from the disk.
TEST(LinuxSmartOnLoopDisk, GivesNoDataWithoutAnError) {
    if (const std::string missing = test::missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    // A 4 MiB sparse image, which is 8192 sectors of 512 bytes.
    const auto image = test::sparseImage(temp / "disk.img", 4u << 20);
    test::LoopDevice loop(image);
    if (!loop.attached()) GTEST_SKIP() << "no loop device could be attached: " << loop.problem();
    const int n = loop.diskNumber();
    ASSERT_GE(n, 0);
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    options.smartLogFolder = (temp / "smart").string();
    std::unique_ptr<Platform> platform = makeLinuxPlatform(options);
    test::ScriptedMessages messages;

    const SmartStatus status = querySmartStatus(*platform, messages, n, std::chrono::sys_seconds{});
    // The loop disk answers with no SG_IO version, so the query ends there, even though opening
    // the disk succeeded with error code 0.
    EXPECT_EQ(status.query.end, SmartQueryEnd::NoVersion);
    EXPECT_EQ(status.query.openError.code, 0);
    EXPECT_FALSE(status.evaluation);
    EXPECT_TRUE(messages.shown.empty());
    // The size comes from the disk itself: 4 MiB / 512 = 8192.
    EXPECT_EQ(status.totalSectors, 8192);
    // A query that found nothing creates neither the settings file nor the SMART log folder.
    EXPECT_FALSE(std::filesystem::exists(temp / "registry.ini"));
    EXPECT_FALSE(std::filesystem::exists(temp / "smart"));
}

}  // namespace
}  // namespace sectorama
