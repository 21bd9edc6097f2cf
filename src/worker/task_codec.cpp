// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/task_codec.h"

#include <limits>

#include "worker/identity_fields.h"

namespace sectorama::worker {

namespace {

// Each type's fields, written and read in the same order by one pair of functions.

// Declared first: putOptional finds every overload.
void put(WireWriter& w, const DeviceIdentity& d);
void put(WireWriter& w, const ImageSizes& s);
void put(WireWriter& w, const MapDamage& d);
void put(WireWriter& w, const TransferResult& t);
void put(WireWriter& w, const QuickTestResult& q);

// These scalar overloads and their get functions let putOptional and r.optional carry optional
// int64_t, uint64_t and VolumeKind fields like any other type.
void put(WireWriter& w, int64_t n) {
    w.i64(n);
}
int64_t getI64(WireReader& r) {
    return r.i64();
}
void put(WireWriter& w, uint64_t n) {
    w.u64(n);
}
uint64_t getU64(WireReader& r) {
    return r.u64();
}
void put(WireWriter& w, VolumeKind kind) {
    w.enumeration(kind);
}
// VolumeKind::Ntfs is passed as the highest value allowed, so any byte above it fails the read. A
// kind whose value is above Ntfs would be refused on the way back.
VolumeKind getVolumeKind(WireReader& r) {
    return r.enumeration(VolumeKind::Ntfs);
}

// Each optional goes as a presence flag, then the value through the put overload for T. The
// reading side must call r.optional with the matching get function at the same place in the field
// order.
template <typename T>
void putOptional(WireWriter& w, const std::optional<T>& value) {
    w.optional(value, [](WireWriter& out, const T& v) { put(out, v); });
}

void put(WireWriter& w, const DeviceIdentity& d) {
    putIdentity(w, d);
}

// The time goes as one i64 count. getOrigin reads that count back as seconds and builds a
// sys_seconds from it.
void put(WireWriter& w, const MapOrigin& o) {
    w.string(o.commandLine);
    w.string(o.window);
    w.i64(o.startTime.time_since_epoch().count());
    w.string(o.source);
    w.string(o.target);
}
MapOrigin getOrigin(WireReader& r) {
    MapOrigin o;
    o.commandLine = r.string();
    o.window = r.string();
    o.startTime = std::chrono::sys_seconds(std::chrono::seconds(r.i64()));
    o.source = r.string();
    o.target = r.string();
    return o;
}

// retries is cast to u32 on the way out, and getMapRequest accepts it back only in 0..INT32_MAX.
// For example, -1 is written as 0xFFFFFFFF, read back as -1, and makes the whole message fail.
void put(WireWriter& w, const MapRequest& m) {
    put(w, m.origin);
    w.string(m.path);
    w.boolean(m.rescue.resume);
    w.boolean(m.rescue.scrape);
    w.u32(static_cast<uint32_t>(m.rescue.retries));
}
// The fields are read in exactly the order put wrote them. Changing the order on one side only
// shifts every later field and usually ends in a range or length failure.
MapRequest getMapRequest(WireReader& r) {
    MapRequest m;
    m.origin = getOrigin(r);
    m.path = r.string();
    m.rescue.resume = r.boolean();
    m.rescue.scrape = r.boolean();
    m.rescue.retries = r.i32InRange(0, std::numeric_limits<int32_t>::max());
    return m;
}

void put(WireWriter& w, const ImageSizes& s) {
    w.i64(s.completeSectors);
    w.i64(s.truncatedSectors);
}
ImageSizes getSizes(WireReader& r) {
    ImageSizes s;
    s.completeSectors = r.i64();
    s.truncatedSectors = r.i64();
    return s;
}

// The three map counts go as u64. The truncated-sector count goes as an optional i64, which
// getDamage reads back with getI64.
void put(WireWriter& w, const MapDamage& d) {
    w.u64(d.map.sectors);
    w.u64(d.map.clusters);
    w.u64(d.map.readableUsedEnd);
    putOptional(w, d.readableTruncatedSectors);
}
MapDamage getDamage(WireReader& r) {
    MapDamage d;
    d.map.sectors = r.u64();
    d.map.clusters = r.u64();
    d.map.readableUsedEnd = r.u64();
    d.readableTruncatedSectors = r.optional<int64_t>(getI64);
    return d;
}

// kind is written inline with enumeration instead of through a put overload. The reader bounds it
// by ImageKind::Truncated, the highest value it accepts.
void put(WireWriter& w, const ImageCreationPlan& p) {
    w.string(p.drive);
    w.optional(p.kind, [](WireWriter& out, ImageKind k) { out.enumeration(k); });
    putOptional(w, p.sizes);
    putOptional(w, p.fileSystem);
    w.string(p.imagePath);
    putOptional(w, p.mapDamage);
}
ImageCreationPlan getCreationPlan(WireReader& r) {
    ImageCreationPlan p;
    p.drive = r.string();
    p.kind =
        r.optional<ImageKind>([](WireReader& in) { return in.enumeration(ImageKind::Truncated); });
    p.sizes = r.optional<ImageSizes>(getSizes);
    p.fileSystem = r.optional<VolumeKind>(getVolumeKind);
    p.imagePath = r.string();
    p.mapDamage = r.optional<MapDamage>(getDamage);
    return p;
}

// RestorePlan is flattened across its destination and image parts. The destination volume uses
// putIdentity, and getIdentity reads it back.
void put(WireWriter& w, const RestorePlan& p) {
    w.string(p.destination.drive);
    putOptional(w, p.destination.volume);
    putOptional(w, p.destination.kind);
    putOptional(w, p.destination.fileSystemSectors);
    w.string(p.image.path);
    w.u64(p.image.fileBytes);
    putOptional(w, p.image.kind);
    putOptional(w, p.image.fileSystemSectors);
}
RestorePlan getRestorePlan(WireReader& r) {
    RestorePlan p;
    p.destination.drive = r.string();
    p.destination.volume = r.optional<DeviceIdentity>(getIdentity);
    p.destination.kind = r.optional<VolumeKind>(getVolumeKind);
    p.destination.fileSystemSectors = r.optional<int64_t>(getI64);
    p.image.path = r.string();
    p.image.fileBytes = r.u64();
    p.image.kind = r.optional<VolumeKind>(getVolumeKind);
    p.image.fileSystemSectors = r.optional<int64_t>(getI64);
    return p;
}

// The two number strings come first, then the two optional identities, then the sector count, and
// getCopyPlan reads them back in that order.
void put(WireWriter& w, const CopyPlan& p) {
    w.string(p.sourceNumber);
    w.string(p.destinationNumber);
    putOptional(w, p.source);
    putOptional(w, p.destination);
    w.i64(p.sectors);
}
CopyPlan getCopyPlan(WireReader& r) {
    CopyPlan p;
    p.sourceNumber = r.string();
    p.destinationNumber = r.string();
    p.source = r.optional<DeviceIdentity>(getIdentity);
    p.destination = r.optional<DeviceIdentity>(getIdentity);
    p.sectors = r.i64();
    return p;
}

// On reading, kind is bounded by SurfaceTestKind::Full. retries follows the same 0..INT32_MAX rule
// as in MapRequest.
void put(WireWriter& w, const SurfaceTestSettings& s) {
    w.enumeration(s.kind);
    w.boolean(s.readWrite);
    w.i64(s.blockSectors);
    w.string(s.diskNumber);
    put(w, s.mapOrigin);
    w.boolean(s.scrape);
    w.u32(static_cast<uint32_t>(s.retries));
}
SurfaceTestSettings getSurfaceSettings(WireReader& r) {
    SurfaceTestSettings s;
    s.kind = r.enumeration(SurfaceTestKind::Full);
    s.readWrite = r.boolean();
    s.blockSectors = r.i64();
    s.diskNumber = r.string();
    s.mapOrigin = getOrigin(r);
    s.scrape = r.boolean();
    s.retries = r.i32InRange(0, std::numeric_limits<int32_t>::max());
    return s;
}

// The ten int64_t counters are written by one loop over a list. getTransfer reads them through
// pointers in the same order. A counter added to one list must go at the same position in the
// other, and it must be exactly int64_t for the pointer list to compile.
void put(WireWriter& w, const TransferResult& t) {
    for (int64_t n : {t.plan.sectors, t.plan.blocks, t.plan.restSectors, t.plan.blockSectors,
                      t.countAfterLoop, t.blocksCopied, t.blocksNotRead, t.blocksNotWritten,
                      t.lastErrorBlock, t.unreadableSectors})
        w.i64(n);
    w.boolean(t.aborted);
    w.boolean(t.firstBlockEmpty);
    w.string(t.failure);
    w.u64(t.bytesWritten);
    putOptional(w, t.hashedBytes);
}
TransferResult getTransfer(WireReader& r) {
    TransferResult t;
    for (int64_t* n : {&t.plan.sectors, &t.plan.blocks, &t.plan.restSectors, &t.plan.blockSectors,
                       &t.countAfterLoop, &t.blocksCopied, &t.blocksNotRead, &t.blocksNotWritten,
                       &t.lastErrorBlock, &t.unreadableSectors})
        *n = r.i64();
    t.aborted = r.boolean();
    t.firstBlockEmpty = r.boolean();
    t.failure = r.string();
    t.bytesWritten = r.u64();
    t.hashedBytes = r.optional<uint64_t>(getU64);
    return t;
}

// The reports of a run travel in one message, which has a size limit: past kDamageBytes of names
// the rest of the entries are left out and a line says how many.
constexpr std::size_t kDamageBytes = 512 * 1024;

// A ByteRange encodes as two i64s, 16 bytes. That is the 16 per offset counted in
// putVolumeDamage's size estimate.
void put(WireWriter& w, const ByteRange& range) {
    w.i64(range.begin);
    w.i64(range.end);
}
ByteRange getRange(WireReader& r) {
    ByteRange range;
    range.begin = r.i64();
    range.end = r.i64();
    return range;
}
// On reading, part is bounded by DamagedPart::FolderIndex. The offsets go as a u32 count followed
// by 16 bytes per range.
void put(WireWriter& w, const DamagedFile& f) {
    w.string(f.path);
    w.boolean(f.folder);
    w.enumeration(f.part);
    w.i64(f.unreadableBytes);
    w.vector(f.offsets, [](WireWriter& ww, const ByteRange& b) { put(ww, b); });
    putOptional(w, f.mftRecord);
    w.string(f.note);
}
DamagedFile getDamagedFile(WireReader& r) {
    DamagedFile f;
    f.path = r.string();
    f.folder = r.boolean();
    f.part = r.enumeration(DamagedPart::FolderIndex);
    f.unreadableBytes = r.i64();
    f.offsets = r.vector<ByteRange>(getRange);
    f.mftRecord = r.optional<uint64_t>(getU64);
    f.note = r.string();
    return f;
}
void put(WireWriter& w, const StructureDamage& d) {
    w.string(d.structure);
    w.i64(d.unreadableBytes);
    w.string(d.meaning);
}
StructureDamage getStructureDamage(WireReader& r) {
    StructureDamage d;
    d.structure = r.string();
    d.unreadableBytes = r.i64();
    d.meaning = r.string();
    return d;
}
std::string getString(WireReader& r) {
    return r.string();
}
// One budget is shared by all volumes in the call. Once earlier volumes use it up, later volumes
// keep none of their files. Each file's cost is estimated as path plus note plus 16 per offset
// plus 48. For example, a 20-byte path, an empty note and two offsets cost 20+0+32+48 = 100.
void putVolumeDamage(WireWriter& w, const std::vector<VolumeDamage>& volumes) {
    std::size_t budget = kDamageBytes;
    w.vector(volumes, [&budget](WireWriter& ww, const VolumeDamage& v) {
        // The report is copied, so trimming the files and adding the problem line change only what
        // is encoded, not the caller's run.
        DamageReport report = v.report;
        std::size_t kept = 0;
        for (const DamagedFile& f : report.files) {
            const std::size_t size = f.path.size() + f.note.size() + 16 * f.offsets.size() + 48;
            // The loop stops at the first file that does not fit, even if a smaller one after it
            // would. The kept files are therefore always a prefix, and the count line describes
            // exactly the tail left out.
            if (size > budget) break;
            budget -= size;
            ++kept;
        }
        // For example, with 1000 files of which 900 fit, a line beginning "100 more damaged
        // entries" is appended to problems and files is cut to 900. The decoder sees an ordinary
        // report.
        if (kept < report.files.size()) {
            report.problems.push_back(std::to_string(report.files.size() - kept) +
                                      " more damaged entries are not listed here; "
                                      "sectorama-cli map files lists them all.");
            report.files.resize(kept);
        }
        // The order here (volume, kind, files, structures, problems, failure) must match
        // getVolumeDamage.
        ww.string(v.volume);
        putOptional(ww, report.kind);
        ww.vector(report.files, [](WireWriter& x, const DamagedFile& f) { put(x, f); });
        ww.vector(report.structures, [](WireWriter& x, const StructureDamage& d) { put(x, d); });
        ww.vector(report.problems, [](WireWriter& x, const std::string& p) { x.string(p); });
        ww.string(report.failure);
    });
}
std::vector<VolumeDamage> getVolumeDamage(WireReader& r) {
    return r.vector<VolumeDamage>([](WireReader& rr) {
        VolumeDamage v;
        v.volume = rr.string();
        v.report.kind = rr.optional<VolumeKind>(getVolumeKind);
        v.report.files = rr.vector<DamagedFile>(getDamagedFile);
        v.report.structures = rr.vector<StructureDamage>(getStructureDamage);
        v.report.problems = rr.vector<std::string>(getString);
        v.report.failure = rr.string();
        return v;
    });
}

// end is bounded by RunEnd::CloseWindow on reading. damage goes through the budgeted
// putVolumeDamage, so a large report can arrive trimmed.
void put(WireWriter& w, const OperationRun& run) {
    w.enumeration(run.end);
    putOptional(w, run.transfer);
    w.boolean(run.failed);
    w.boolean(run.restartRequested);
    w.boolean(run.checksumMismatch);
    putVolumeDamage(w, run.damage);
}
OperationRun getOperationRun(WireReader& r) {
    OperationRun run;
    run.end = r.enumeration(RunEnd::CloseWindow);
    run.transfer = r.optional<TransferResult>(getTransfer);
    run.failed = r.boolean();
    run.restartRequested = r.boolean();
    run.checksumMismatch = r.boolean();
    run.damage = getVolumeDamage(r);
    return run;
}

// Field order must match getQuick: end, three i64 counts, then the aborted flag.
void put(WireWriter& w, const QuickTestResult& q) {
    w.enumeration(q.end);
    w.i64(q.countAfterLoop);
    w.i64(q.passesDone);
    w.i64(q.piecesNotRead);
    w.boolean(q.aborted);
}
QuickTestResult getQuick(WireReader& r) {
    QuickTestResult q;
    q.end = r.enumeration(RunEnd::CloseWindow);
    q.countAfterLoop = r.i64();
    q.passesDone = r.i64();
    q.piecesNotRead = r.i64();
    q.aborted = r.boolean();
    return q;
}

// quick and full each carry their own presence flag, so either, both or neither may travel.
void put(WireWriter& w, const SurfaceRun& run) {
    w.enumeration(run.end);
    putOptional(w, run.quick);
    putOptional(w, run.full);
    w.boolean(run.failed);
    w.u64(run.reallocatedDuringTest);
    w.u64(run.pendingDuringTest);
    putVolumeDamage(w, run.damage);
}
SurfaceRun getSurfaceRun(WireReader& r) {
    SurfaceRun run;
    run.end = r.enumeration(RunEnd::CloseWindow);
    run.quick = r.optional<QuickTestResult>(getQuick);
    run.full = r.optional<TransferResult>(getTransfer);
    run.failed = r.boolean();
    run.reallocatedDuringTest = r.u64();
    run.pendingDuringTest = r.u64();
    run.damage = getVolumeDamage(r);
    return run;
}

// Run inputs are only written here. Their reading is inline in decodeRunRequest, which must follow
// the same order, plan and then map.
void put(WireWriter& w, const CreateImageRun& run) {
    put(w, run.plan);
    put(w, run.map);
}
void put(WireWriter& w, const RestoreImageRun& run) {
    put(w, run.plan);
}
void put(WireWriter& w, const CopyDiskRun& run) {
    put(w, run.plan);
    put(w, run.map);
}
void put(WireWriter& w, const SurfaceTestRun& run) {
    put(w, run.settings);
    w.i64(run.diskSectors);
}

// A variant as the index of its alternative, then that alternative's fields.
template <typename Variant>
std::vector<uint8_t> encodeVariant(const Variant& value) {
    WireWriter w;
    // The first byte is the variant's index. The decoders' case numbers therefore follow the order
    // of the alternatives in RunRequest and RunOutcome, and reordering either variant changes what
    // each number means on the wire.
    w.u8(static_cast<uint8_t>(value.index()));
    // std::visit picks the put overload for the alternative held, so every alternative needs one.
    std::visit([&w](const auto& alternative) { put(w, alternative); }, value);
    return w.take();
}

}  // namespace

std::vector<uint8_t> encodeRunRequest(const RunRequest& request) {
    return encodeVariant(request);
}

// decodeWhole refuses the payload if any read failed or any byte is left over after the run's
// fields.
Decoded<RunRequest> decodeRunRequest(std::span<const uint8_t> payload) {
    return decodeWhole<RunRequest>(payload, [](WireReader& r) -> RunRequest {
        switch (r.u8()) {
            case 0: {
                CreateImageRun run;
                run.plan = getCreationPlan(r);
                run.map = getMapRequest(r);
                return run;
            }
            case 1:
                return RestoreImageRun{getRestorePlan(r)};
            case 2: {
                CopyDiskRun run;
                run.plan = getCopyPlan(r);
                run.map = getMapRequest(r);
                return run;
            }
            case 3: {
                SurfaceTestRun run;
                run.settings = getSurfaceSettings(r);
                run.diskSectors = r.i64();
                return run;
            }
            // fail records the reason. The default-built RunRequest returned here is then dropped,
            // because finish() reports the failure.
            default:
                r.fail("an unknown kind of run");
                return RunRequest{};
        }
    });
}

std::vector<uint8_t> encodeRunOutcome(const RunOutcome& outcome) {
    return encodeVariant(outcome);
}

// Cases 0 and 1 follow RunOutcome's alternatives, OperationRun then SurfaceRun, as numbered by
// encodeVariant.
Decoded<RunOutcome> decodeRunOutcome(std::span<const uint8_t> payload) {
    return decodeWhole<RunOutcome>(payload, [](WireReader& r) -> RunOutcome {
        switch (r.u8()) {
            case 0:
                return getOperationRun(r);
            case 1:
                return getSurfaceRun(r);
            default:
                r.fail("an unknown kind of result");
                return RunOutcome{};
        }
    });
}

}  // namespace sectorama::worker
