// SPDX-License-Identifier: GPL-3.0-or-later
// NVMe drives and USB bridges over the built worker on a virtual machine: the health query reads
// what the machine itself reads, a bridge that passes nothing is known as such on the window's
// side, and the worker passes no NVMe command but the two page reads.
#include <gtest/gtest.h>

#include "diagnostics/smart_query.h"
#include "platform/virtual/virtual_platform.h"
#include "support/nvme_fixtures.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"
#include "worker/device_server.h"
#include "worker/task_choice.h"
#include "worker/worker_platform.h"

namespace sectorama {
namespace {

class WorkerNvmeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::MachineBuilder m(dir.path());
        test::addNvmeDisk(m, 0, test::healthyNvmePage());
        test::writeRecording(dir / "rec", test::sampleRecording());
        m.addDisk(1, 2048, {}, {{"smart", "rec"}, {"usb_bridge", "none"}});
        m.addDisk(2, 2048, {}, {{"smart", "rec"}, {"usb_bridge", "ata12"}});
        m.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        local = std::move(loaded.platform);
    }
    test::TempDir dir;
    std::unique_ptr<Platform> local;
};

TEST_F(WorkerNvmeTest, QueriesThroughTheWorkerReadWhatTheMachineReads) {
    auto connection = std::make_shared<worker::WorkerConnection>(
        workerCommand(SECTORAMA_WORKER_PATH, dir.path().string()));
    WorkerPlatform remote(*local, connection);

    const SmartQueryResult nvme = smartQuery(remote, 0);
    ASSERT_TRUE(nvme.nvme);
    EXPECT_EQ(nvme.nvme->identity->model, test::kNvmeModel);
    EXPECT_EQ(nvme.nvme->health, smartQuery(*local, 0).nvme->health);
    EXPECT_EQ(nvme.nvme->health->powerOnHours, (Uint128{4321, 0}));

    EXPECT_EQ(smartQuery(remote, 1).end, SmartQueryEnd::BridgePassesNothing);
    const SmartQueryResult bridged = smartQuery(remote, 2);
    EXPECT_TRUE(bridged.complete());
    EXPECT_EQ(bridged.attributes.read, SmartRead::Ok);
}

TEST_F(WorkerNvmeTest, TheWorkerPassesOnlyThePageReads) {
    worker::DeviceServer server(*local);
    const worker::DeviceAnswer opened =
        server.serve(worker::deviceCall(worker::DeviceOp::OpenNvme, 0, R"(\\.\PhysicalDrive0)"));
    ASSERT_TRUE(opened.reply && opened.reply->ok) << opened.refusal;
    const auto admin = [&](NvmeAdminCommand command, uint32_t length) {
        worker::DeviceRequest q =
            worker::deviceCall(worker::DeviceOp::NvmeAdmin, opened.reply->handle);
        q.bytes = worker::nvmeCommandBytes(command);
        q.length = length;
        return server.serve(q);
    };
    const worker::DeviceAnswer page = admin({0x02, 0xFFFFFFFF, 0x007F0002, 0}, 512);
    ASSERT_TRUE(page.reply && page.reply->ok);
    EXPECT_EQ(page.reply->bytes, test::healthyNvmePage());
    // Format NVM, Security Send, Firmware Commit: never passed, whatever their fields.
    for (const uint8_t opcode : {uint8_t{0x80}, uint8_t{0x81}, uint8_t{0x10}})
        EXPECT_FALSE(admin({opcode, 1, 0, 0}, 0).reply) << int(opcode);
    EXPECT_FALSE(admin({0x06, 0, 1, 0}, 8192).reply);
    EXPECT_FALSE(
        server.serve(worker::deviceCall(worker::DeviceOp::OpenNvme, 0, "/etc/passwd")).reply);
    EXPECT_EQ(worker::nvmeCommandOf(worker::nvmeCommandBytes({0x06, 7, 0x01020304, 9})),
              (NvmeAdminCommand{0x06, 7, 0x01020304, 9}));
}

}  // namespace
}  // namespace sectorama
