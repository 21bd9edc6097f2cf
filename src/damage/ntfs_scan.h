// SPDX-License-Identifier: GPL-3.0-or-later
// The one pass over the MFT: what each record is called and where it lies, which of its
// attributes' runs meet unreadable sectors, and where the file system's own files lie.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "damage/ntfs_context.h"
#include "damage/ntfs_index.h"
#include "damage/ntfs_mft.h"
#include "damage/ntfs_paths.h"

namespace sectorama {

// Records below this are the file system's own files and the ones reserved for it: an
// unreadable one is the MFT's damage, not a file's.
inline constexpr uint64_t kFirstUserRecord = 24;

// Damage found on the way, by base record: still without its path.
struct PendingDamage {
    uint64_t record = 0;
    DamagedPart part = DamagedPart::Data;
    std::string stream;  // the name of a named data stream (UTF-8); empty for the unnamed one
    std::vector<ByteRange> offsets;
    std::string note;
    // Data found in an extent after the first, whose size is in another record: the key of that
    // size in NtfsScan::streamSizes; empty once clipped.
    std::string sizeKey;
};

// A folder's $I30 index blocks: their runs and size.
struct FolderIndexStream {
    std::vector<DataRun> runs;
    int64_t dataSize = 0;
    uint32_t blockBytes = 0;
};

struct NtfsScan {
    std::vector<NtfsNode> nodes;  // by record number
    std::vector<PendingDamage> damage;
    std::unordered_map<std::string, int64_t> streamSizes;
    std::unordered_map<uint64_t, FolderIndexStream> folderIndexes;  // by folder record
    std::unordered_map<uint64_t, uint64_t> extensionOwner;          // record -> base, from lists
    std::vector<uint64_t> unreadableRecords;  // in use (or maybe), on unreadable sectors
    std::vector<uint64_t> unusedUnreadable;   // free records on unreadable sectors
    std::vector<uint64_t> tornRecords;        // in use, but torn or unreadable by the device
    // The unnamed $DATA runs of $MFTMirr, $LogFile and $Bitmap, and $Bitmap's size.
    std::vector<DataRun> mirrorRuns, logFileRuns, bitmapRuns;
    int64_t bitmapBytes = 0;
    std::vector<std::string> problems;
};

NtfsScan scanMft(const NtfsContext& context, const MftLocation& mft);

// Offers a name found in an index (or a record) for record `number`: kept when it is preferred
// to the one known.
void offerName(NtfsNode& node, const NtfsFileName& name);

}  // namespace sectorama
