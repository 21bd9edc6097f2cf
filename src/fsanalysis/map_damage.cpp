// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/map_damage.h"

namespace sectorama {

namespace {

// Only a count of exactly 1 takes the singular; 0 reads "0 sectors".
std::string counted(uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "3 sectors of the FAT could not be read from any of its copies", or of $Bitmap.
std::string unreadableSectors(const MapDamage& damage, std::optional<VolumeKind> kind) {
    // A kind of nullopt or any kind but NTFS gets the FAT wording.
    const bool ntfs = kind == VolumeKind::Ntfs;
    return counted(damage.map.sectors, "sector", "sectors") +
           (ntfs ? " of $Bitmap could not be read"
                 : " of the FAT could not be read from any of its copies");
}

// "the 1536 clusters they describe", with its verb.
std::string describedClusters(const MapDamage& damage, const char* verbOne, const char* verbMany) {
    // The sector count picks the pronoun and the cluster count picks the verb, so 1 sector
    // describing 8 clusters reads "the 8 clusters it describes are counted as used."
    const bool oneSector = damage.map.sectors == 1;
    const bool oneCluster = damage.map.clusters == 1;
    return "the " + counted(damage.map.clusters, "cluster", "clusters") +
           (oneSector ? " it describes " : " they describe ") + (oneCluster ? verbOne : verbMany);
}

}  // namespace

// For example: "3 sectors of the FAT could not be read from any of its copies: the 1536 clusters
// they describe are counted as used."
std::string mapDamageLine(const MapDamage& damage, std::optional<VolumeKind> kind) {
    return unreadableSectors(damage, kind) + ": " +
           describedClusters(damage, "is counted as used.", "are counted as used.");
}

std::optional<std::string> longerTruncatedImageLine(const MapDamage& damage,
                                                    std::optional<VolumeKind> kind,
                                                    int64_t truncatedSectors) {
    // An equal count also gives nullopt, so the line appears only when the damage made the image
    // longer.
    if (!damage.readableTruncatedSectors || truncatedSectors <= *damage.readableTruncatedSectors)
        return std::nullopt;
    // The check above makes the difference positive, so the unsigned cast keeps it exact: 5000
    // against 4200 gives "Truncated image 800 sectors longer: ...".
    const auto extra = static_cast<uint64_t>(truncatedSectors - *damage.readableTruncatedSectors);
    return "Truncated image " + counted(extra, "sector", "sectors") +
           " longer: " + unreadableSectors(damage, kind) + ", so " +
           describedClusters(damage, "is imaged as used.", "are imaged as used.");
}

}  // namespace sectorama
