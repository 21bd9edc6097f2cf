// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/fs_names.h"

#include <blkid/blkid.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

#include <fcntl.h>

#include "platform/common/ascii_case.h"
#include "platform/common/unique_fd.h"
#include "platform/linux/fd_io.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

// Empty when the key is absent or the lookup fails. strnlen stops at the first NUL within the
// reported length, so a counted terminator is not copied.
std::string lookup(blkid_probe probe, const char* name) {
    const char* value = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || value == nullptr) return {};
    return std::string(value, ::strnlen(value, length));
}

// Windows names FAT12 and FAT16 alike "FAT".
std::string nameOfFat(std::string_view fatName) {
    // Any other version string, including an empty one when VERSION is missing, gives "FAT".
    return fatName == "FAT32" ? "FAT32" : "FAT";
}

// The NTFS drivers' mount types that upper-casing would not turn into "NTFS".
constexpr std::string_view kNtfsMountTypes[] = {"ntfs3", "fuseblk.ntfs", "fuseblk.ntfs-3g",
                                                "fuse.ntfs", "fuse.ntfs-3g"};

// The FAT boot sector's volume label (blanks at its end cut; the format's "NO NAME" is none).
std::string fatLabel(const std::string& name, std::span<const uint8_t> boot) {
    // The 11-byte volume label field lies at offset 71 in a FAT32 boot sector and at 43 in a
    // FAT12/16 one.
    const std::size_t at = name == "FAT32" ? 71 : 43;
    std::string label(boot.begin() + static_cast<std::ptrdiff_t>(at),
                      boot.begin() + static_cast<std::ptrdiff_t>(at + 11));
    while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
    // "DATA       " trims to "DATA"; "NO NAME    " trims to "NO NAME" and is returned as empty.
    return label == "NO NAME" ? std::string() : label;
}

// Reads through volumeReaderOver, so a block device is read directly where it allows. detectFsName
// alone decides the name. NTFS gets no label, and a short read of sector 0 still returns the name
// with an empty label.
std::optional<FsIdentity> bootSectorIdentity(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    const VolumeReader read = volumeReaderOver(fd.get());
    FsIdentity identity;
    identity.name = detectFsName(read);
    if (identity.name.empty()) return std::nullopt;
    std::array<uint8_t, 512> boot{};
    if (identity.name != "NTFS" && read(0, boot) == boot.size())
        identity.label = fatLabel(identity.name, boot);
    return identity;
}

}  // namespace

std::optional<FsIdentity> probeFileSystem(const std::string& path) {
    // blkid_free_probe runs on every return path.
    std::unique_ptr<std::remove_pointer_t<blkid_probe>, decltype(&blkid_free_probe)> probe(
        blkid_new_probe_from_filename(path.c_str()), blkid_free_probe);
    if (!probe) return std::nullopt;
    blkid_probe_enable_superblocks(probe.get(), 1);
    // VERSION is not among the defaults, and it is what tells FAT32 from FAT16.
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION |
                                                       BLKID_SUBLKS_LABEL | BLKID_SUBLKS_USAGE);
    // libblkid's safeprobe returns 0 when it finds something, 1 when it finds nothing, and a
    // negative value for an error or an ambivalent result. Every negative value falls back to the
    // boot sector.
    const int found = blkid_do_safeprobe(probe.get());
    if (found < 0) return bootSectorIdentity(path);  // a read failed
    if (found != 0) return std::nullopt;
    if (lookup(probe.get(), "USAGE") != "filesystem") return std::nullopt;
    const std::string type = lookup(probe.get(), "TYPE");
    if (type.empty()) return std::nullopt;
    FsIdentity identity;
    // vfat with VERSION "FAT16" gives "FAT"; "ext4" gives "EXT4".
    if (type == "vfat")
        identity.name = nameOfFat(lookup(probe.get(), "VERSION"));
    else
        identity.name = asciiUpper(type);
    identity.label = lookup(probe.get(), "LABEL");
    return identity;
}

// sourceFsName is called only for vfat, msdos and a bare fuseblk. "ntfs3" gives "NTFS",
// "fuse.sshfs" gives "FUSE.SSHFS", vfat with an empty answer gives "FAT", and fuseblk with an
// empty answer gives "FUSEBLK".
std::string mountFsName(std::string_view mountType,
                        const std::function<std::string()>& sourceFsName) {
    if (mountType == "vfat" || mountType == "msdos") return nameOfFat(sourceFsName());
    if (std::find(std::begin(kNtfsMountTypes), std::end(kNtfsMountTypes), mountType) !=
        std::end(kNtfsMountTypes))
        return "NTFS";
    if (mountType == "fuseblk") {
        std::string name = sourceFsName();
        return name.empty() ? "FUSEBLK" : name;
    }
    return asciiUpper(mountType);
}

}  // namespace sectorama
