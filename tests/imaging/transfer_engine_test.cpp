// The transfer loop's end of a run against devices that fail where no backend of a test machine
// can be made to fail: the flush that hands cached writes to the device, and the cut of a longer
// old image file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imaging/transfer_configs.h"
#include "imaging/transfer_engine.h"
#include "support/scripted_views.h"

namespace sectorama {
namespace {

using test::RecordingView;
using test::ScriptedMessages;

// A device held in memory whose flush and cut can be told to fail.
class MemoryDevice final : public DeviceHandle {
public:
    explicit MemoryDevice(std::size_t bytes, uint8_t fillByte = 0) : bytes_(bytes, fillByte) {}

    bool flushFails = false;
    bool truncateFails = false;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    std::size_t read(std::span<uint8_t> buf) override {
        const std::size_t n = position_ >= bytes_.size() ? 0 : std::min(buf.size(), bytes_.size() - position_);
        std::memcpy(buf.data(), bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t write(std::span<const uint8_t> buf) override {
        if (bytes_.size() < position_ + buf.size()) bytes_.resize(position_ + buf.size());
        std::memcpy(bytes_.data() + position_, buf.data(), buf.size());
        position_ += buf.size();
        return buf.size();
    }
    bool seek(uint64_t byteOffset) override {
        position_ = static_cast<std::size_t>(byteOffset);
        return true;
    }
    bool flush() override { return !flushFails; }
    std::optional<uint64_t> size() override { return bytes_.size(); }
    bool lock() override { return true; }
    std::optional<DiskGeometry> geometry() override { return std::nullopt; }
    std::optional<VolumeBitmap> volumeBitmap() override { return std::nullopt; }
    bool truncate(uint64_t byteLength) override {
        if (truncateFails) return false;
        bytes_.resize(static_cast<std::size_t>(byteLength));
        return true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    HandleKind kind() const override { return HandleKind::BlockDevice; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t position_ = 0;
    bool open_ = true;
};

// Every block is read and written in full; only the end of the run fails. Such a run lost data
// all the same and must say so like any lost write.
TEST(TransferEngine, FailuresAtTheEndOfARunCountAsLostWrites) {
    struct Case {
        const char* name;
        bool flushFails;
        bool truncateFails;
        std::size_t oldTargetBytes;  // an old image file longer than the 100 sectors written
        TransferConfig config;
    };
    const Case cases[] = {
        {"disk copy, flush fails", true, false, 100 * 512, diskCopyConfig()},
        {"image over a longer file, flush fails", true, false, 300 * 512, imageCreationConfig({})},
        {"image over a longer file, the cut fails", false, true, 300 * 512, imageCreationConfig({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_unique<MemoryDevice>(100 * 512, 0x11);
        auto target = std::make_unique<MemoryDevice>(c.oldTargetBytes);
        target->flushFails = c.flushFails;
        target->truncateFails = c.truncateFails;
        HandlePtr sourceField = std::move(source);
        HandlePtr targetField = std::move(target);
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result = runTransfer(c.config, 100, sourceField, targetField, view, messages);
        reportTransferErrors(result, true, messages);
        EXPECT_EQ(result.blocksNotRead, 0);
        EXPECT_EQ(result.blocksNotWritten, 1);
        EXPECT_FALSE(result.clean());
        EXPECT_NE(view.text().find("Closing file request sent ... \r\nBlocks not read:0 (64 sectors/block)\r\n"
                                   "Blocks not written:1 (64 sectors/block)\r\n"),
                  std::string::npos)
            << view.text();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"One or more errors occurred while writing! "}));
    }
}

}  // namespace
}  // namespace sectorama
