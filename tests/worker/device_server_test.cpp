// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's side of the window's device queries on a virtual machine: it opens devices alone
// (never a file, a link or a file on a volume), answers calls on the numbers it gave out and
// refuses any other, caps what one call transfers, starts only its own tools, and in a session
// refuses device calls before the greeting or malformed ones with an Error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"
#include "support/temp_dir.h"
#include "worker/device_server.h"
#include "worker/local_tasks.h"
#include "worker/protocol.h"
#include "worker/worker_session.h"

namespace sectorama::worker {
namespace {

using test::MachineBuilder;
using test::TempDir;

// Read access, sharing both read and write, opening only what already exists; used for every open
// these tests make.
constexpr OpenRequest kRead{kGenericRead, kShareReadWrite, kOpenExisting, 0};

// Each test gets a fresh virtual machine in a temporary directory: disk 0 and a volume c backed by
// volume.img labelled SYSTEM, the image filled with a pattern and a FAT allocation, then loaded
// and served by a new DeviceServer.
class DeviceServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MachineBuilder m(dir.path());
        m.addDisk(0, 4096);
        m.addImageVolume('c', "volume.img", {{"label", "SYSTEM"}});
        m.write();
        test::writePatternImage(dir / "volume.img", 2048, 2048);
        test::writeFatAllocation(dir / "volume.img", 2048, 1000);
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        // A failed load stops SetUp here, so the test body never runs against a null platform.
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
        server = std::make_unique<DeviceServer>(*platform);
    }

    // The answer holds either a reply or a refusal text, never checked here.
    DeviceAnswer call(DeviceRequest request) { return server->serve(request); }

    // Opens c: through its device path and returns the number the server gave out, or 0 when
    // refused, with the expectation above already failing.
    uint32_t openVolume() {
        DeviceRequest open = deviceCall(DeviceOp::Open, 0, R"(\\.\c:)");
        open.open = kRead;
        const DeviceAnswer answer = call(open);
        EXPECT_TRUE(answer.reply && answer.reply->ok) << answer.refusal;
        return answer.reply ? answer.reply->handle : 0;
    }

    TempDir dir;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<DeviceServer> server;
};

// None of these paths names a device: the disk's image file, a link to it, a file on c:, a
// relative path, a path that climbs out of the volume with "..", and empty text. Each is refused
// by all three ways of opening, and an open count of 0 shows none left a handle behind.
TEST_F(DeviceServerTest, OpensDevicesAloneWhateverPathTheWindowSends) {
    const std::filesystem::path image = dir / "disks/disk0.img";
    const std::filesystem::path link = dir / "link";
    std::filesystem::create_symlink(image, link);
    for (const std::string& path :
         {image.string(), link.string(), std::string(R"(c:\secret.txt)"), std::string("relative"),
          std::string(R"(\\.\c:\..\x)"), std::string()}) {
        DeviceRequest open = deviceCall(DeviceOp::Open, 0, path);
        open.open = kRead;
        const DeviceAnswer answer = call(open);
        EXPECT_FALSE(answer.reply) << path;
        EXPECT_NE(answer.refusal.find("Open refused"), std::string::npos) << path;
        DeviceRequest identified = deviceCall(DeviceOp::OpenIdentified);
        identified.identity.path = path;
        // The device field points at a real file while the path is the bad one; the open must
        // still be refused.
        identified.identity.device = image.string();
        EXPECT_FALSE(call(identified).reply) << path;
        EXPECT_FALSE(call(deviceCall(DeviceOp::OpenSmart, 0, path)).reply) << path;
    }
    EXPECT_EQ(server->openCount(), 0u);
}

// Only one number is given out, so volume + 1 names nothing, and every op on it must be refused
// with "refused" in the text.
TEST_F(DeviceServerTest, CallsOnNumbersItDidNotGiveOutAreRefused) {
    const uint32_t volume = openVolume();
    for (DeviceOp op : {DeviceOp::Read, DeviceOp::Seek, DeviceOp::Size, DeviceOp::Close,
                        DeviceOp::SmartVersion, DeviceOp::CloseSmart}) {
        const DeviceAnswer answer = call(deviceCall(op, volume + 1));
        EXPECT_FALSE(answer.reply);
        EXPECT_NE(answer.refusal.find("refused"), std::string::npos);
    }
    // A closed number is gone; the S.M.A.R.T. channels are numbered apart from the handles.
    EXPECT_FALSE(call(deviceCall(DeviceOp::SmartVersion, volume)).reply);
    // After Close the same number is refused for Size, and nothing stays open.
    EXPECT_TRUE(call(deviceCall(DeviceOp::Close, volume)).reply);
    EXPECT_FALSE(call(deviceCall(DeviceOp::Size, volume)).reply);
    EXPECT_EQ(server->openCount(), 0u);
}

// A read of exactly kMaxTransferBytes returns that many bytes; one more, or UINT64_MAX, is refused
// rather than cut down, and so is a write one byte over.
TEST_F(DeviceServerTest, TransfersAreCapped) {
    const uint32_t volume = openVolume();
    DeviceRequest read = deviceCall(DeviceOp::Read, volume);
    read.number = kMaxTransferBytes;
    const DeviceAnswer whole = call(read);
    ASSERT_TRUE(whole.reply);
    EXPECT_EQ(whole.reply->bytes.size(), kMaxTransferBytes);
    read.number = kMaxTransferBytes + 1;
    EXPECT_FALSE(call(read).reply);
    read.number = UINT64_MAX;
    EXPECT_FALSE(call(read).reply);
    DeviceRequest write = deviceCall(DeviceOp::Write, volume);
    write.bytes.resize(kMaxTransferBytes + 1);
    EXPECT_FALSE(call(write).reply);
    // Bitmap pieces only of a bitmap asked for, and only inside it.
    DeviceRequest piece = deviceCall(DeviceOp::BitmapBytes, volume);
    piece.length = 1;
    EXPECT_FALSE(call(piece).reply);
    // Both starts below, the header's own number and UINT64_MAX, lie outside the bitmap the header
    // describes, so both pieces are refused.
    const DeviceAnswer header = call(deviceCall(DeviceOp::VolumeBitmap, volume));
    ASSERT_TRUE(header.reply && header.reply->bitmap);
    piece.number = header.reply->number;
    EXPECT_FALSE(call(piece).reply);
    piece.number = UINT64_MAX;
    EXPECT_FALSE(call(piece).reply);
}

// A shell, runchk by full path (which rootToolName would accept), a terminal and empty text are
// all refused, whether run or started.
TEST_F(DeviceServerTest, StartsOnlyItsOwnToolsByName) {
    for (const char* program : {"/bin/sh", "/usr/bin/runchk", "x-terminal-emulator", ""}) {
        DeviceRequest run = deviceCall(DeviceOp::RunProgram, 0, program);
        run.args = {"-c", "true"};
        EXPECT_FALSE(call(run).reply) << program;
        EXPECT_FALSE(call(deviceCall(DeviceOp::StartProgram, 0, program)).reply) << program;
    }
}

// A link that keeps what the session sends.
class KeptLink final : public Link {
  public:
    // Keeps a copy of the type and payload and always reports success.
    bool send(MessageType type, std::span<const uint8_t> payload) override {
        sent.push_back({static_cast<uint16_t>(type), {payload.begin(), payload.end()}});
        return true;
    }
    // Reports the link as closed at once, so nothing ever arrives; the test drives the session
    // through handle alone.
    Received receive(std::chrono::milliseconds) override { return {Received::Kind::Closed, {}}; }
    std::vector<Frame> sent;
};

// The order matters: a call before Hello is refused with "Hello first"; Hello then gets a Welcome;
// a call missing its first byte gets an Error; only then does the whole call get a DeviceReply
// with as many drives as the fixture's platform.
TEST_F(DeviceServerTest, TheSessionRefusesCallsBeforeTheGreetingAndMalformedOnes) {
    KeptLink link;
    WorkerSession session(link, [this](const Hello& hello) {
        VirtualLoad loaded = loadVirtualMachine(*hello.machineDir);
        WorkerBackend backend;
        // LocalTasks is built from the platform while loaded still holds it, before the pointer
        // moves into the backend.
        backend.tasks = std::make_unique<LocalTasks>(*loaded.platform);
        backend.platform = std::move(loaded.platform);
        return backend;
    });
    // Decodes the last frame's payload as text and reads its value without checking.
    const auto lastText = [&link] { return *decodeText(link.sent.back().payload).value; };
    const std::vector<uint8_t> drives = encodeDeviceRequest(deviceCall(DeviceOp::Drives));
    session.handle({static_cast<uint16_t>(MessageType::DeviceCall), drives});
    EXPECT_EQ(lastText(), "Device call refused: Hello first");
    session.handle({static_cast<uint16_t>(MessageType::Hello),
                    encodeHello({kProtocolVersion, dir.path().string()})});
    ASSERT_EQ(link.sent.back().type, static_cast<uint16_t>(MessageType::Welcome));
    session.handle(
        {static_cast<uint16_t>(MessageType::DeviceCall), {drives.begin() + 1, drives.end()}});
    EXPECT_EQ(link.sent.back().type, static_cast<uint16_t>(MessageType::Error));
    EXPECT_NE(lastText().find("Device call refused: "), std::string::npos);
    // handle reports true for a call it answered.
    EXPECT_TRUE(session.handle({static_cast<uint16_t>(MessageType::DeviceCall), drives}));
    ASSERT_EQ(link.sent.back().type, static_cast<uint16_t>(MessageType::DeviceReply));
    const Decoded<DeviceReply> reply = decodeDeviceReply(link.sent.back().payload);
    ASSERT_TRUE(reply.value);
    EXPECT_EQ(reply.value->drives.size(), platform->drives().size());
}

}  // namespace
}  // namespace sectorama::worker
