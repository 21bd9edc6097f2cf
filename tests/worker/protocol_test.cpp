// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's wire format: every run's inputs and results survive the trip with each field
// intact, and whatever arrives cut short, too long, of an unknown kind or with bytes to spare is
// refused with a reason instead of being half read.
#include <gtest/gtest.h>

#include "worker/frame.h"
#include "worker/protocol.h"
#include "worker/task_codec.h"
#include "worker/view_events.h"

namespace sectorama::worker {
namespace {

// Fills every field with a distinct value, with the device number and offset wider than 32 bits,
// so that a field dropped, narrowed or swapped with a neighbour changes the bytes re-encoded in
// the tests below.
DeviceIdentity identity(const std::string& path) {
    DeviceIdentity d;
    d.path = path;
    d.device = "/dev/sdb1";
    d.wholeDisk = true;
    d.deviceNumber = 0x800011;
    d.firstSector = 2048;
    d.sectorCount = (1ULL << 40) / 512;  // a 1 TiB disk: counts past 32 bits
    d.medium = "WD-123";
    d.model = "a disk";
    d.offsetInDevice = 1ULL << 35;
    return d;
}

// The command line carries quotes and a space, and the start time is a plain count of seconds,
// which the create-run checks further down read back as 1765640000.
MapRequest mapRequest() {
    MapRequest m;
    m.origin.commandLine = "sectorama-cli image create c: \"a b.RAWC\"";
    m.origin.window = "Create Image File";
    m.origin.startTime = std::chrono::sys_seconds(std::chrono::seconds(1765640000));
    m.origin.source = "disk WD-123";
    m.origin.target = "c.RAWC";
    m.path = "/maps/c.map";
    m.rescue = {true, false, 3};
    return m;
}

// Each counter gets a different small number, 7 down to 2, so two counters swapped on the wire
// would not encode the same. The sector count of 5,000,000,001 and the 2^41 bytes written need
// more than 32 bits.
TransferResult transfer() {
    TransferResult t;
    t.plan = planTransfer(5'000'000'001LL);
    t.countAfterLoop = 7;
    t.blocksCopied = 6;
    t.blocksNotRead = 5;
    t.blocksNotWritten = 4;
    t.lastErrorBlock = 3;
    t.unreadableSectors = 2;
    t.aborted = true;
    t.firstBlockEmpty = true;
    t.failure = "The run stopped on an error: x";
    t.bytesWritten = 1ULL << 41;
    t.hashedBytes = 12345;
    return t;
}

// The order matters to the test below: front() is the filled create run and index 2 is the restore
// run. The default-constructed CreateImageRun checks that empty texts and default values survive
// too, and the copy plan leaves its optional member as std::nullopt.
std::vector<RunRequest> requests() {
    ImageCreationPlan create;
    create.drive = "c:";
    create.kind = ImageKind::Truncated;
    create.sizes = ImageSizes{1LL << 33, 1LL << 32};
    create.fileSystem = VolumeKind::Fat32;
    create.imagePath = "/home/u/c d.RAWT";
    create.mapDamage = MapDamage{{3, 768, 100}, 4096};
    RestorePlan restore;
    restore.destination = {"d:", identity("\\\\.\\d:"), VolumeKind::Ntfs, 1LL << 34};
    restore.image = {"/i.RAWC", 1ULL << 36, VolumeKind::Ntfs, 99};
    CopyPlan copy{"0", "1", identity("\\\\.\\PhysicalDrive0"), std::nullopt, 8192};
    SurfaceTestSettings surface;
    surface.kind = SurfaceTestKind::Full;
    surface.readWrite = true;
    surface.blockSectors = 17;
    surface.diskNumber = "2";
    surface.mapOrigin = mapRequest().origin;
    surface.scrape = false;
    surface.retries = 2;
    return {CreateImageRun{create, mapRequest()}, CreateImageRun{}, RestoreImageRun{restore},
            CopyDiskRun{copy, mapRequest()}, SurfaceTestRun{surface, 1LL << 40}};
}

// Every field, compared through the same encoder both ways would prove nothing: compare the
// values themselves where they have ==, and the encodings of the decoded values otherwise.
TEST(WorkerProtocol, RunRequestsAndOutcomesKeepEveryField) {
    // Each request must decode, keep its variant index, and encode back to exactly the same bytes;
    // fields with == are compared directly after the loop.
    for (const RunRequest& request : requests()) {
        const std::vector<uint8_t> bytes = encodeRunRequest(request);
        const Decoded<RunRequest> back = decodeRunRequest(bytes);
        ASSERT_TRUE(back.value) << back.error;
        EXPECT_EQ(back.value->index(), request.index());
        EXPECT_EQ(encodeRunRequest(*back.value), bytes);
    }
    const auto create =
        std::get<CreateImageRun>(*decodeRunRequest(encodeRunRequest(requests().front())).value);
    EXPECT_EQ(create.plan.sizes, (ImageSizes{1LL << 33, 1LL << 32}));
    EXPECT_EQ(create.plan.mapDamage, (MapDamage{{3, 768, 100}, 4096}));
    EXPECT_EQ(create.plan.imagePath, "/home/u/c d.RAWT");
    EXPECT_EQ(create.map.origin.startTime.time_since_epoch().count(), 1765640000);
    EXPECT_EQ(create.map.rescue.retries, 3);
    const auto restore =
        std::get<RestoreImageRun>(*decodeRunRequest(encodeRunRequest(requests()[2])).value);
    // The destination's volume is optional, so its presence is asserted before sameDevice and the
    // 2^35 offset are read through it.
    ASSERT_TRUE(restore.plan.destination.volume);
    EXPECT_TRUE(restore.plan.destination.volume->sameDevice(identity("\\\\.\\d:")));
    EXPECT_EQ(restore.plan.destination.volume->offsetInDevice, 1ULL << 35);

    OperationRun run;
    run.end = RunEnd::CloseWindow;
    run.transfer = transfer();
    // One chained assignment sets all three flags to true, so a flag lost on the wire shows up as
    // false.
    run.failed = run.restartRequested = run.checksumMismatch = true;
    DamagedFile lost;
    lost.path = "/Users/a b.txt";
    lost.part = DamagedPart::Entry;
    lost.unreadableBytes = 1024;
    // The damaged range starts at 2^36, so an offset cut to 32 bits would read back as 0.
    lost.offsets = {{1LL << 36, (1LL << 36) + 1024}};
    lost.mftRecord = 1ULL << 33;
    lost.note = "size unknown";
    DamageReport report;
    report.kind = VolumeKind::Ntfs;
    report.files = {lost};
    report.structures = {{"$LogFile", 4096, "The journal cannot be replayed."}};
    report.problems = {"A parent loop at record 70."};
    run.damage = {{"c:", report}};
    SurfaceRun surface;
    surface.quick = QuickTestResult{RunEnd::CloseWindow, 1, 2, 3, true};
    surface.full = transfer();
    surface.reallocatedDuringTest = 1ULL << 40;
    surface.damage = {{"disk 1, partition 2", report}};
    // The default OperationRun checks the empty and absent members; the SurfaceRun carries both a
    // quick result and a full transfer.
    for (const RunOutcome& outcome :
         {RunOutcome{run}, RunOutcome{OperationRun{}}, RunOutcome{surface}}) {
        const std::vector<uint8_t> bytes = encodeRunOutcome(outcome);
        const Decoded<RunOutcome> back = decodeRunOutcome(bytes);
        ASSERT_TRUE(back.value) << back.error;
        EXPECT_EQ(encodeRunOutcome(*back.value), bytes);
    }
    const auto got = std::get<OperationRun>(*decodeRunOutcome(encodeRunOutcome(run)).value);
    ASSERT_TRUE(got.transfer);
    EXPECT_EQ(got.transfer->plan.sectors, 5'000'000'001LL);
    EXPECT_EQ(got.transfer->bytesWritten, 1ULL << 41);
    EXPECT_EQ(got.transfer->hashedBytes, 12345u);
    EXPECT_EQ(got.transfer->failure, "The run stopped on an error: x");
    EXPECT_TRUE(got.restartRequested && got.checksumMismatch);
    ASSERT_EQ(got.damage.size(), 1u);
    EXPECT_EQ(got.damage[0].volume, "c:");
    EXPECT_EQ(got.damage[0].report.files, report.files);
    EXPECT_EQ(got.damage[0].report.structures, report.structures);
    EXPECT_EQ(got.damage[0].report.problems, report.problems);
    EXPECT_EQ(got.damage[0].report.kind, VolumeKind::Ntfs);
}

// The reports of a run that damaged very many files fit one message: the entries past its budget
// are left out, and a line says how many and where to find them all.
TEST(WorkerProtocol, AHugeDamageReportIsCutToFitItsMessage) {
    // 20000 entries, each with a 201-character path, come to well over 4 MB before any framing, so
    // the encoder has to leave most of them out to stay under the 1 MiB checked below.
    OperationRun run;
    DamageReport report;
    report.kind = VolumeKind::Fat32;
    DamagedFile file;
    file.path = "/" + std::string(200, 'x');
    file.unreadableBytes = 512;
    file.offsets = {{0, 512}};
    report.files.assign(20000, file);
    run.damage = {{"c:", report}};
    const std::vector<uint8_t> bytes = encodeRunOutcome(RunOutcome{run});
    EXPECT_LT(bytes.size(), std::size_t{1} << 20);
    const auto got = std::get<OperationRun>(*decodeRunOutcome(bytes).value);
    ASSERT_EQ(got.damage.size(), 1u);
    const std::size_t kept = got.damage[0].report.files.size();
    // More than 1000 kept shows the cut is not overdone; fewer than 20000 shows a cut happened at
    // all.
    EXPECT_GT(kept, 1000u);
    EXPECT_LT(kept, 20000u);
    // The report had no problems of its own, so the only problem line is the one the encoder adds.
    // For example, with 4000 entries kept it reads "16000 more damaged entries are not listed
    // here; ...".
    ASSERT_EQ(got.damage[0].report.problems.size(), 1u);
    EXPECT_EQ(got.damage[0].report.problems[0],
              std::to_string(20000 - kept) +
                  " more damaged entries are not listed here; sectorama-cli map files lists them "
                  "all.");
}

TEST(WorkerProtocol, EveryCutOfAMessageIsRefused) {
    for (const RunRequest& request : requests()) {
        const std::vector<uint8_t> bytes = encodeRunRequest(request);
        // Every prefix from empty up to one byte short must fail with a reason, never decode to a
        // partial value.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            const Decoded<RunRequest> back =
                decodeRunRequest(std::span<const uint8_t>(bytes.data(), cut));
            EXPECT_FALSE(back.value) << "cut at " << cut;
            EXPECT_FALSE(back.error.empty());
        }
        // A single trailing zero byte is refused with its own reason rather than ignored.
        std::vector<uint8_t> longer = bytes;
        longer.push_back(0);
        EXPECT_EQ(decodeRunRequest(longer).error, "bytes left over after the last field");
    }
}

TEST(WorkerProtocol, FieldsThatLieAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        std::string error;
    };
    // The first byte picks the run kind (0 is a create run); texts are a little-endian 32-bit
    // length then bytes. In the second case that length is 0x7FFFFFFF with one byte behind it.
    // After the drive "c:", the byte 2 is not a valid flag; with 1 there, the next byte is read as
    // an image kind and 7 is out of range.
    const std::vector<Case> cases = {
        {"a run kind past the last", {9}, "an unknown kind of run"},
        {"a text longer than the message",
         {0, 0xFF, 0xFF, 0xFF, 0x7F, 'c'},
         "a text longer than its message"},
        {"a flag of 2", {0, 2, 0, 0, 0, 'c', ':', 2}, "a flag that is neither 0 nor 1"},
        {"an image kind of 7", {0, 2, 0, 0, 0, 'c', ':', 1, 7}, "a value out of range"},
    };
    for (const Case& c : cases) {
        const Decoded<RunRequest> back = decodeRunRequest(c.payload);
        EXPECT_FALSE(back.value) << c.what;
        EXPECT_EQ(back.error, c.error) << c.what;
    }
    // A question's icon must be one of the box icons, whatever number a byte can hold.
    std::vector<uint8_t> question = encodeQuestion({1, "t", MsgIcon::Warning, "", MsgButtons::Ok});
    // The icon sits after the id's four bytes, the text's four-byte length and its single byte
    // "t", that is at offset 9.
    question[4 + 4 + 1] = 17;
    EXPECT_EQ(decodeQuestion(question).error, "a value out of range");
    // A list's count beyond the bytes left is not believed (nor allocated for).
    WireWriter w;
    // A list count of 0xFFFFFFFF with no elements behind it; the reader must refuse it before
    // reserving room for that many.
    w.u32(0xFFFFFFFF);
    const std::vector<uint8_t> list = w.take();
    WireReader r(list);
    // vector takes a reader for one element; on the false count it returns an empty list and
    // leaves the reason in error().
    EXPECT_TRUE(r.vector<uint8_t>([](WireReader& in) { return in.u8(); }).empty());
    EXPECT_EQ(r.error(), "a list longer than its message");
}

TEST(WorkerProtocol, QuestionsHellosAndEventsRoundTrip) {
    // The \r\n inside the text checks that line breaks pass unchanged.
    const Question q{7, "Replace?\r\nIt is in use.", MsgIcon::Warning, "Warning!",
                     MsgButtons::OkCancelDefaultCancel};
    const Decoded<Question> back = decodeQuestion(encodeQuestion(q));
    ASSERT_TRUE(back.value);
    EXPECT_EQ(back.value->id, 7u);
    EXPECT_EQ(back.value->text, q.text);
    EXPECT_EQ(back.value->icon, MsgIcon::Warning);
    EXPECT_EQ(back.value->buttons, MsgButtons::OkCancelDefaultCancel);
    const Decoded<Hello> hello = decodeHello(encodeHello({kProtocolVersion, "/m/a b"}));
    ASSERT_TRUE(hello.value);
    EXPECT_EQ(hello.value->machineDir, "/m/a b");
    // A default Hello has no machine folder, and the optional must come back empty rather than as
    // an empty string.
    EXPECT_FALSE(decodeHello(encodeHello({})).value->machineDir);

    // An event is the view call it stands for; a malformed one touches nothing.
    struct Recorder final : OperationView {
        std::vector<std::string> calls;
        void log(const std::string& l) override { calls.push_back("log " + l); }
        void status(const std::string& t) override { calls.push_back("status " + t); }
        void setProgressMax(int64_t m) override { calls.push_back("max " + std::to_string(m)); }
        void setProgress(int64_t v) override { calls.push_back("at " + std::to_string(v)); }
        int64_t progress() const override { return 0; }
        void pump() override {}
        bool abortRequested() const override { return false; }
        void clearAbort() override { calls.push_back("clear"); }
        void setRunning(bool r) override { calls.push_back(r ? "running" : "idle"); }
        void waiting(int64_t ms) override { calls.push_back("wait " + std::to_string(ms)); }
        void rescueProgress(const RescueProgress& p) override {
            // The pass is printed as its number, so Scraping appears as 2 in the expected calls.
            calls.push_back("pass " + std::to_string(int(p.pass)) + " " +
                            std::to_string(p.badBytes));
        }
    } view;
    RescueProgress progress;
    progress.pass = RescuePass::Scraping;
    progress.badBytes = 1ULL << 33;
    // The first eight frames are well formed; ClearAbort carries an empty payload. The last three
    // are not: a flag of 2, a ClearAbort with a byte to spare, and a text whose length is cut
    // short.
    const std::vector<Frame> frames = {
        {uint16_t(MessageType::Log), encodeText("Blocks to read:3")},
        {uint16_t(MessageType::ProgressMax), encodeNumber(1LL << 35)},
        {uint16_t(MessageType::Progress), encodeNumber(2)},
        {uint16_t(MessageType::Running), encodeFlag(true)},
        {uint16_t(MessageType::Waiting), encodeNumber(1250)},
        {uint16_t(MessageType::RescueProgress), encodeRescueProgress(progress)},
        {uint16_t(MessageType::ClearAbort), {}},
        {uint16_t(MessageType::Status), encodeText("Ready.")},
        {uint16_t(MessageType::Running), {2}},
        {uint16_t(MessageType::ClearAbort), {0}},
        {uint16_t(MessageType::Log), {1, 0}},
    };
    std::vector<EventApplied> applied;
    for (const Frame& f : frames) {
        std::string error;
        applied.push_back(applyViewEvent(f, view, error));
    }
    // The malformed frames add nothing to the calls; 1 << 35 prints as 34359738368 and 1 << 33 as
    // 8589934592.
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "log Blocks to read:3", "max 34359738368", "at 2", "running",
                              "wait 1250", "pass 2 8589934592", "clear", "status Ready."}));
    EXPECT_EQ(std::count(applied.begin(), applied.end(), EventApplied::Malformed), 3);
    std::string error;
    // A Result frame is a message but not a view event, so it is reported as such and the view is
    // left alone.
    EXPECT_EQ(applyViewEvent({uint16_t(MessageType::Result), {}}, view, error),
              EventApplied::NotAnEvent);
}

TEST(WorkerFraming, FramesArriveWholeHoweverTheBytesAreCut) {
    // 70000 bytes is more than two bytes of length can hold, so the higher bytes of the frame's
    // length are used.
    const std::vector<uint8_t> payload = encodeText(std::string(70000, 'x'));
    std::vector<uint8_t> stream = encodeFrame(MessageType::Log, payload);
    const std::vector<uint8_t> second = encodeFrame(MessageType::Abort, {});
    stream.insert(stream.end(), second.begin(), second.end());
    // Pieces of 1 and 5 bytes split the header itself; 4096 splits the long payload; the whole
    // stream arrives as one piece holding both frames.
    for (size_t piece : {size_t(1), size_t(5), size_t(4096), stream.size()}) {
        FrameDecoder decoder;
        std::vector<Frame> got;
        // After each piece, every complete frame is drained, since one feed can finish one frame
        // and hold all of the next.
        for (size_t at = 0; at < stream.size(); at += piece) {
            decoder.feed(
                std::span<const uint8_t>(stream).subspan(at, std::min(piece, stream.size() - at)));
            Frame f;
            while (decoder.next(f) == FrameDecoder::State::Frame) got.push_back(f);
        }
        ASSERT_EQ(got.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(got[0].type, uint16_t(MessageType::Log));
        EXPECT_EQ(got[0].payload, payload);
        EXPECT_EQ(got[1].type, uint16_t(MessageType::Abort));
        // Nothing is held back once both frames have been taken out.
        EXPECT_EQ(decoder.pending(), 0u);
    }
}

TEST(WorkerFraming, ALengthPastTheLimitBreaksTheStreamAndIsNeverSent) {
    FrameDecoder decoder;
    const uint32_t length = kMaxPayloadBytes + 1;
    // The header is the payload length as four little-endian bytes, then the type as two; the
    // decoder gives up on the length alone, before any payload arrives.
    decoder.feed(std::vector<uint8_t>{uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                      uint8_t(length >> 24), 1, 0});
    Frame f;
    EXPECT_EQ(decoder.next(f), FrameDecoder::State::Broken);
    // An oversized payload yields an empty vector instead of a frame, while a payload of exactly
    // kMaxPayloadBytes is framed with just the header added.
    EXPECT_TRUE(encodeFrame(MessageType::Log, std::vector<uint8_t>(kMaxPayloadBytes + 1)).empty());
    EXPECT_EQ(encodeFrame(MessageType::Log, std::vector<uint8_t>(kMaxPayloadBytes)).size(),
              kMaxPayloadBytes + kFrameHeaderBytes);
}

}  // namespace
}  // namespace sectorama::worker
