// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/ntfs_volume.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/volume/le_fields.h"
#include "platform/volume/map_reads.h"
#include "platform/volume/ntfs_records.h"
#include "platform/volume/sector_units.h"

namespace sectorama {

namespace {

constexpr int kMftRecordOfBitmap = 6;
constexpr uint32_t kMinRecordBytes = 512;
constexpr uint32_t kMaxRecordBytes = 64 * 1024;
// Each stream read is split into pieces of at most this many bytes.
constexpr uint64_t kReadChunkBytes = 1024 * 1024;
// The largest cluster Windows formats NTFS with.
constexpr uint64_t kMaxClusterBytes = 2 * 1024 * 1024;

std::optional<uint32_t> recordBytes(int8_t clustersPerRecord, uint64_t clusterBytes) {
    uint64_t bytes = 0;
    // A positive byte counts clusters per record. A negative byte n gives 2^-n bytes, so 0xF6
    // (-10) means 1024. Keeping n above -32 keeps the shift in range.
    if (clustersPerRecord > 0) {
        bytes = static_cast<uint64_t>(clustersPerRecord) * clusterBytes;
    } else if (clustersPerRecord < 0 && clustersPerRecord > -32) {
        bytes = uint64_t{1} << -clustersPerRecord;
    }
    // The size must be a multiple of 512 between 512 and 64 KiB, so that the fixups' 512-byte
    // strides divide it.
    if (bytes < kMinRecordBytes || bytes > kMaxRecordBytes || bytes % kMinRecordBytes != 0)
        return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

// Reads [offset, offset + out.size()) of a non-resident stream in chunks, each through
// readPiece(diskOffset, streamOffset, piece) -> bool; what lies past the initialized size or in a
// sparse run is zero. false when a run is missing or a piece could not be read.
template <typename ReadPiece>
bool readStream(const NonResidentStream& stream, uint64_t clusterBytes, uint64_t offset,
                std::span<uint8_t> out, ReadPiece readPiece) {
    // Zeroing first leaves sparse runs and bytes past the initialized size as zeros, since neither
    // is read.
    std::fill(out.begin(), out.end(), uint8_t{0});
    const uint64_t end = offset + out.size();
    const uint64_t readableEnd = std::min(end, stream.initializedSize);
    uint64_t pos = offset;
    // Runs are walked in VCN order, and pos advances only through the runs that cover it, up to
    // the initialized size.
    for (const DataRun& run : stream.runs) {
        if (pos >= readableEnd) break;
        const uint64_t runStart = run.vcn * clusterBytes;
        const uint64_t runEnd = runStart + run.length * clusterBytes;
        if (runEnd <= pos) continue;
        while (pos < std::min(runEnd, readableEnd)) {
            // Example: a 3 MiB stretch of one run is read as three 1 MiB pieces, each read at the
            // run's LCN plus pos's offset within the run.
            const uint64_t take = std::min(std::min(runEnd, readableEnd) - pos, kReadChunkBytes);
            auto piece = out.subspan(pos - offset, take);
            if (run.lcn && !readPiece(*run.lcn * clusterBytes + (pos - runStart), pos, piece))
                return false;
            pos += take;
        }
    }
    // Returns false when the runs end before the readable end, leaving part of the range with no
    // run.
    return pos >= readableEnd;
}

// An MFT record, which locates what the reader needs: any part of it that cannot be read fails it.
std::optional<std::vector<uint8_t>> readRecord(const VolumeReader& read, const NtfsLayout& n,
                                               const NonResidentStream* mft, int index) {
    std::vector<uint8_t> record(n.recordBytes);
    const uint64_t offset = uint64_t(index) * n.recordBytes;
    const auto whole = [&read](uint64_t at, uint64_t, std::span<uint8_t> piece) {
        return read(at, piece) == piece.size();
    };
    // Record 0 is read straight from mftLcn, because the MFT's runlist is known only once that
    // record is decoded. Later records go through the runlist, since the MFT may be fragmented.
    if (mft == nullptr) {
        if (!whole(n.mftLcn * n.clusterBytes() + offset, 0, record)) return std::nullopt;
    } else if (!readStream(*mft, n.clusterBytes(), offset, record, whole)) {
        return std::nullopt;
    }
    if (!applyNtfsFixups(record)) return std::nullopt;
    return record;
}

// $Bitmap's bytes for the whole volume. A sector of it that cannot be read is left zero and
// counted in `unreadable` with the clusters it describes.
std::optional<std::vector<uint8_t>> bitmapBytes(const VolumeReader& read, const NtfsLayout& n,
                                                std::span<const uint8_t> dataAttribute,
                                                UnreadableClusters& unreadable) {
    // One bit per cluster, rounded up: 1,000,003 clusters need 125,001 bytes.
    const uint64_t wanted = (n.clusterCount + 7) / 8;
    if (const auto value = residentValue(dataAttribute)) {
        // A resident value must hold a bit for every cluster; only the first wanted bytes are
        // kept.
        if (value->size() < wanted) return std::nullopt;
        return std::vector<uint8_t>(value->begin(),
                                    value->begin() + static_cast<std::ptrdiff_t>(wanted));
    }
    const auto stream = decodeNonResident(dataAttribute, n.clusterCount);
    if (!stream || stream->dataSize < wanted) return std::nullopt;
    std::vector<uint8_t> bytes(wanted);
    const uint64_t sectorBytes = n.bytesPerSector;
    // Reads each piece so that only its failing sectors are lost; this lambda never fails the
    // stream read.
    const auto tolerant = [&](uint64_t at, uint64_t streamOffset, std::span<uint8_t> piece) {
        for (const uint64_t sector : readMapSectors(read, at, piece, n.bytesPerSector)) {
            // A sector's stream byte offset times 8 gives its first cluster. A piece at stream
            // offset 4096, sector 2, with 512-byte sectors covers clusters 40960 to 45055.
            // Clamping to the cluster count keeps the range inside the bitmap.
            const uint64_t first = (streamOffset + sector * sectorBytes) * 8;
            unreadable.addSector(std::min(first, n.clusterCount),
                                 std::min(first + sectorBytes * 8, n.clusterCount));
        }
        return true;
    };
    if (!readStream(*stream, n.clusterBytes(), 0, bytes, tolerant)) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<NtfsLayout> ntfsLayout(std::span<const uint8_t> boot) {
    if (boot.size() < 512 || std::memcmp(boot.data() + 3, "NTFS    ", 8) != 0) return std::nullopt;
    NtfsLayout n;
    n.bytesPerSector = le16(boot, 11);
    if (!isSectorSize(le16(boot, 11))) return std::nullopt;
    const std::optional<uint64_t> sectorsPerCluster = ntfsSectorsPerCluster(le8(boot, 13));
    if (!sectorsPerCluster || !std::has_single_bit(*sectorsPerCluster) ||
        *sectorsPerCluster * n.bytesPerSector > kMaxClusterBytes) {
        return std::nullopt;
    }
    n.sectorsPerCluster = static_cast<uint32_t>(*sectorsPerCluster);
    n.totalSectors = le64(boot, 40);
    // This bound keeps totalSectors * bytesPerSector under half of uint64's range, so the size
    // check in readNtfsBitmap cannot overflow.
    if (n.totalSectors > std::numeric_limits<uint64_t>::max() / 2 / n.bytesPerSector)
        return std::nullopt;
    // Truncates, so a partial cluster at the end is not counted.
    n.clusterCount = n.totalSectors / n.sectorsPerCluster;
    n.mftLcn = le64(boot, 48);
    n.mftMirrLcn = le64(boot, 56);
    if (n.clusterCount == 0 || n.mftLcn >= n.clusterCount) return std::nullopt;
    const auto record = recordBytes(static_cast<int8_t>(le8(boot, 64)), n.clusterBytes());
    if (!record) return std::nullopt;
    n.recordBytes = *record;
    return n;
}

std::optional<VolumeBitmap> readNtfsBitmap(const VolumeReader& read, const NtfsLayout& n,
                                           uint64_t volumeBytes) {
    // The volume must really be as large as its boot sector says before its size sizes anything.
    if (n.totalSectors * n.bytesPerSector > volumeBytes) return std::nullopt;
    // The chain is record 0, then its $DATA runlist for the MFT, then record 6 through that
    // runlist, then $Bitmap's $DATA. Any failure along it gives nullopt.
    const auto mftRecord = readRecord(read, n, nullptr, 0);
    if (!mftRecord) return std::nullopt;
    const auto mftData = findUnnamedAttribute(*mftRecord, kNtfsAttrData);
    if (!mftData) return std::nullopt;
    const auto mft = decodeNonResident(*mftData, n.clusterCount);
    if (!mft) return std::nullopt;
    const auto bitmapRecord = readRecord(read, n, &*mft, kMftRecordOfBitmap);
    if (!bitmapRecord) return std::nullopt;
    const auto bitmapData = findUnnamedAttribute(*bitmapRecord, kNtfsAttrData);
    if (!bitmapData) return std::nullopt;
    UnreadableClusters unreadable;
    auto bytes = bitmapBytes(read, n, *bitmapData, unreadable);
    if (!bytes) return std::nullopt;
    // Clears the padding bits past the last cluster before markUsed finds the last used cluster:
    // with 13 clusters, only the low 5 bits of the last byte stay, under mask 0x1F.
    if (const unsigned spare = n.clusterCount % 8; spare != 0)
        bytes->back() &= static_cast<uint8_t>((1u << spare) - 1);
    VolumeBitmap bitmap;
    bitmap.bitmapSize = static_cast<int64_t>(n.clusterCount);
    bitmap.bytes = std::move(*bytes);
    // Called last, once all readable bytes are in, as markUsed requires.
    unreadable.markUsed(bitmap);
    return bitmap;
}

}  // namespace sectorama
