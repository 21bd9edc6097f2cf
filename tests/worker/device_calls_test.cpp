// SPDX-License-Identifier: GPL-3.0-or-later
// The device calls' messages: every field comes back as it went, and a payload cut short, with an
// unknown call or with bytes left over is refused.
#include <gtest/gtest.h>

#include "platform/smart_transport.h"
#include "worker/device_calls.h"
#include "worker/frame.h"
#include "worker/protocol.h"

namespace sectorama::worker {
namespace {

// Mixes a Windows device path, a Linux device name, flags and a size of 1 << 40, which needs more
// than 32 bits to come back whole.
DeviceIdentity someDisk() {
    return {R"(\\.\PhysicalDrive1)", "/dev/sdb", true,   0x0810, 0,
            uint64_t(1) << 40,       "WD-123",   "Disk", 0};
}

// One request per kind of payload: open parameters, raw bytes including 0 and 255, a program with
// its arguments, a full identity with a number of 1 << 50, a S.M.A.R.T. command block with its
// reply length, and a bitmap piece asking for the largest transfer.
std::vector<DeviceRequest> requests() {
    DeviceRequest open = deviceCall(DeviceOp::Open, 0, R"(\\.\c:)");
    open.open = {kGenericRead, kShareReadWrite, kOpenExisting, 0};
    DeviceRequest write = deviceCall(DeviceOp::Write, 7);
    write.bytes = {1, 2, 3, 0, 255};
    DeviceRequest program = deviceCall(DeviceOp::RunProgram, 0, "filedisk");
    program.args = {"/mount", "0", "x.img", "e:"};
    DeviceRequest enlarge = deviceCall(DeviceOp::EnlargeNtfs);
    enlarge.identity = someDisk();
    enlarge.number = uint64_t(1) << 50;
    DeviceRequest smart = deviceCall(DeviceOp::SmartData, 3);
    smart.length = kSmartDataReplyBytes;
    smart.bytes = std::vector<uint8_t>(kSmartCommandBlockBytes, 0xB0);
    DeviceRequest bitmap = deviceCall(DeviceOp::BitmapBytes, 9);
    bitmap.number = 1u << 20;
    bitmap.length = kMaxTransferBytes;
    // The open comes first because MalformedPayloadsAreRefused takes requests()[0] to spoil; the
    // bare Drives call checks a request carrying nothing but its op.
    return {open, write, program, enlarge, smart, bitmap, deviceCall(DeviceOp::Drives)};
}

TEST(DeviceCallsTest, RequestsComeBackAsTheyWent) {
    for (const DeviceRequest& sent : requests()) {
        // Re-encoding the decoded request and comparing bytes covers every field at once; the
        // field checks below only show which one differs.
        const Decoded<DeviceRequest> got = decodeDeviceRequest(encodeDeviceRequest(sent));
        ASSERT_TRUE(got.value) << got.error;
        EXPECT_EQ(encodeDeviceRequest(*got.value), encodeDeviceRequest(sent));
        EXPECT_EQ(got.value->op, sent.op);
        EXPECT_EQ(got.value->text, sent.text);
        EXPECT_EQ(got.value->args, sent.args);
        // Identity is compared by sameDevice plus its model, not field by field.
        EXPECT_TRUE(got.value->identity.sameDevice(sent.identity));
        EXPECT_EQ(got.value->identity.model, sent.identity.model);
        EXPECT_EQ(got.value->open.desiredAccess, sent.open.desiredAccess);
        EXPECT_EQ(got.value->number, sent.number);
        EXPECT_EQ(got.value->length, sent.length);
        EXPECT_EQ(got.value->bytes, sent.bytes);
    }
}

// Each reply fills a different part: drive list, identity, geometry with a negative first field, a
// bitmap header, a full-size read, an error with texts, and a size with an all-ones handle.
TEST(DeviceCallsTest, RepliesComeBackAsTheyWent) {
    DeviceReply drives;
    drives.drives = {{"c:", "c: [SYSTEM]"}, {"d:", "d: "}};
    DeviceReply identity;
    identity.identity = someDisk();
    DeviceReply geometry;
    geometry.geometry = DiskGeometry{-1, 12, 255, 63, 4096};
    DeviceReply bitmap;
    bitmap.number = 3;
    bitmap.bitmap = VolumeBitmap{0, 20, {}, {2, 16, 4}};
    DeviceReply read;
    read.ok = true;
    read.bytes = std::vector<uint8_t>(kMaxTransferBytes, 0x5A);
    DeviceReply failed;
    failed.error = -1;
    failed.text = "filedisk: no such image";
    failed.texts = {"/dev/sdb1 is mounted on /media/usb"};
    DeviceReply size;
    size.size = uint64_t(1) << 42;
    size.handle = 0xFFFFFFFF;
    for (const DeviceReply& sent : {drives, identity, geometry, bitmap, read, failed, size}) {
        const Decoded<DeviceReply> got = decodeDeviceReply(encodeDeviceReply(sent));
        ASSERT_TRUE(got.value) << got.error;
        EXPECT_EQ(encodeDeviceReply(*got.value), encodeDeviceReply(sent));
        EXPECT_EQ(got.value->error, sent.error);
        EXPECT_EQ(got.value->bytes, sent.bytes);
        EXPECT_EQ(got.value->size, sent.size);
        EXPECT_EQ(got.value->handle, sent.handle);
        EXPECT_EQ(got.value->drives.size(), sent.drives.size());
        EXPECT_EQ(got.value->bitmap.has_value(), sent.bitmap.has_value());
    }
    // The largest read still fits a frame.
    EXPECT_LE(encodeDeviceReply(read).size(), kMaxPayloadBytes);
}

TEST(DeviceCallsTest, MalformedPayloadsAreRefused) {
    // Four spoiled forms of the open request: first byte overwritten with 0xEE, a zero byte
    // appended, three bytes cut off the end, and no bytes at all; each must decode to no value.
    const std::vector<uint8_t> whole = encodeDeviceRequest(requests()[0]);
    std::vector<uint8_t> unknownCall = whole;
    unknownCall[0] = 0xEE;
    std::vector<uint8_t> leftOver = whole;
    leftOver.push_back(0);
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
    for (const auto& payload : {unknownCall, leftOver, cut, std::vector<uint8_t>{}})
        EXPECT_FALSE(decodeDeviceRequest(payload).value);
    // Even an all-default reply is refused when it is one byte short.
    const std::vector<uint8_t> reply = encodeDeviceReply({});
    EXPECT_FALSE(decodeDeviceReply({reply.begin(), reply.end() - 1}).value);
}

// A known tool's name comes back bare, so a full path to runchk gives "runchk"; anything else
// gives empty text, including a name that only starts with a known one, such as filedisk2.
TEST(DeviceCallsTest, OnlyTheRootToolsAreNamed) {
    EXPECT_EQ(rootToolName("filedisk"), "filedisk");
    EXPECT_EQ(rootToolName("/usr/bin/runchk"), "runchk");
    for (const char* other : {"x-terminal-emulator", "xdg-open", "filedisk2", "", "/bin/sh"})
        EXPECT_EQ(rootToolName(other), "") << other;
}

}  // namespace
}  // namespace sectorama::worker
