// SPDX-License-Identifier: GPL-3.0-or-later
// The NTFS walker: the boot sector (or its backup), the MFT found through record 0 (or its
// mirror), one pass over the MFT, the folders' index blocks only when an unreadable record still
// needs a name, then the files, the structures and the problems met.
#include <algorithm>
#include <array>

#include "damage/damage_report.h"
#include "damage/ntfs_files.h"
#include "damage/ntfs_index_names.h"
#include "damage/ntfs_structures.h"

namespace sectorama {

namespace {

// The layout from the boot sector at `offset`, when it can be read and trusted.
std::optional<NtfsLayout> layoutAt(VolumeBytes& volume, const UnreadableBytes& unreadable,
                                   int64_t offset) {
    std::array<uint8_t, kBootSectorBytes> boot{};
    if (offset < 0 || unreadable.any(offset, offset + static_cast<int64_t>(boot.size())) ||
        !volume.read(offset, boot))
        return std::nullopt;
    return ntfsLayout(boot);
}

// The backup boot sector lies in the volume's last sector, of 512 or 4096 bytes.
std::optional<NtfsLayout> backupLayout(VolumeBytes& volume, const UnreadableBytes& unreadable) {
    for (const int64_t sector : {int64_t{512}, int64_t{4096}}) {
        const int64_t offset = volume.size() / sector * sector - sector;
        if (auto layout = layoutAt(volume, unreadable, offset)) return layout;
    }
    return std::nullopt;
}

// Torn records one line each, up to a few: past that it is the MFT that is out of place.
void addTornRecords(NtfsScan& scan) {
    constexpr std::size_t kListed = 20;
    if (scan.tornRecords.size() > kListed) {
        scan.problems.push_back(std::to_string(scan.tornRecords.size() - kListed) +
                                " more MFT records in use are torn or could not be read");
        scan.tornRecords.resize(kListed);
    }
    for (const uint64_t r : scan.tornRecords) {
        scan.problems.push_back("MFT record " + std::to_string(r) + " (" +
                                ntfsPath(scan.nodes, r, scan.problems) +
                                ") is in use but torn (its update sequence does not match) or "
                                "could not be read: it was left out");
    }
}

// Each problem once, in the order first met.
void dropRepeats(std::vector<std::string>& problems) {
    std::vector<std::string> seen;
    std::vector<std::string> kept;
    for (std::string& line : problems) {
        const auto at = std::lower_bound(seen.begin(), seen.end(), line);
        if (at != seen.end() && *at == line) continue;
        seen.insert(at, line);
        kept.push_back(std::move(line));
    }
    problems = std::move(kept);
}

}  // namespace

DamageReport ntfsDamage(VolumeBytes& volume, const UnreadableBytes& unreadable) {
    DamageReport report;
    std::optional<NtfsLayout> layout = layoutAt(volume, unreadable, 0);
    if (!layout) {
        layout = backupLayout(volume, unreadable);
        if (!layout) {
            report.failure =
                "the boot sector names no NTFS volume, and no backup copy was found at "
                "the volume's end";
            return report;
        }
        report.problems.push_back(
            "the boot sector cannot be used: its backup copy was read instead");
    }
    report.kind = VolumeKind::Ntfs;
    const int64_t stated = static_cast<int64_t>(layout->totalSectors * layout->bytesPerSector);
    if (stated > volume.size()) {
        report.problems.push_back("the volume holds " + std::to_string(volume.size()) +
                                  " bytes, but its boot sector says " + std::to_string(stated) +
                                  ": what lies past its end cannot be read");
    }
    const NtfsContext context{volume, unreadable, *layout};
    const std::optional<MftLocation> mft = locateMft(context, report.problems);
    if (!mft) {
        report.failure =
            "the MFT cannot be found: its first record and the mirror's copy are both "
            "unreadable";
        return report;
    }
    NtfsScan scan = scanMft(context, *mft);
    nameFromIndexBlocks(context, scan);
    report.files = ntfsDamagedFiles(context, *mft, scan);
    report.structures = ntfsStructures(context, *mft, scan);
    addTornRecords(scan);
    report.problems.insert(report.problems.end(), scan.problems.begin(), scan.problems.end());
    dropRepeats(report.problems);
    return report;
}

}  // namespace sectorama
