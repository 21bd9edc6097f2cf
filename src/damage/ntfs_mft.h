// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the MFT from its record 0 (or the mirror's copy when record 0 cannot be read), and
// reading it whole, in large reads, each record once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "damage/ntfs_context.h"
#include "damage/ntfs_stream.h"

namespace sectorama {

struct MftLocation {
    NtfsStream stream;  // $MFT's unnamed $DATA
    // $MFT's $BITMAP: which records are in use. Bytes it could not give read as 0xFF (in use).
    std::vector<uint8_t> inUse;
    bool fromMirror = false;
    bool recordInUse(uint64_t record) const;
};

// Through record 0, or the mirror's copy when record 0 cannot be read or gives no runlist;
// nullopt (with a problem line) when neither serves.
std::optional<MftLocation> locateMft(const NtfsContext& context,
                                     std::vector<std::string>& problems);

// Which records lie, even in part, on unreadable sectors, by record number.
std::vector<bool> recordsOnUnreadable(const NtfsContext& context, const MftLocation& mft);

// One record as the pass over the MFT meets it: its bytes with fixups applied, or empty when
// any of its bytes lie on unreadable sectors (unreadable) or its bytes could not be read or
// its fixups failed (torn).
struct MftRecordBytes {
    uint64_t number = 0;
    std::span<uint8_t> bytes;
    bool unreadable = false;
    bool torn = false;
};

// Reads every record of the MFT in order, a few MiB at a time, and hands each to `visit`.
void forEachMftRecord(const NtfsContext& context, const MftLocation& mft,
                      const std::function<void(const MftRecordBytes&)>& visit);

}  // namespace sectorama
