/*
 * Names the file system under a host path: the absolute path is climbed to its nearest existing
 * ancestor, whose statfs type is looked up in kMagics; any failure or an unlisted type gives an
 * empty name.
 */
#include "platform/common/host_fs.h"

#include <sys/vfs.h>

#include <cstdint>
#include <filesystem>

namespace sectorama {

namespace {

struct FsMagic {
    uint64_t magic;
    const char* name;
};

// statfs f_type values (linux/magic.h and the file systems' own headers).
constexpr FsMagic kMagics[] = {
    {0xEF53, "EXT4"},       {0x01021994, "TMPFS"},  {0x4d44, "FAT"},        {0x5346544e, "NTFS"},
    {0x7366746e, "NTFS"},   {0x2011BAB0, "EXFAT"},  {0x58465342, "XFS"},    {0x9123683E, "BTRFS"},
    {0x794c7630, "OVERLAY"}, {0x65735546, "FUSEBLK"}, {0xF2F52010, "F2FS"},  {0x6969, "NFS"},
    {0xFF534D42, "CIFS"},   {0x858458f6, "RAMFS"},  {0x2fc12fc1, "ZFS"},
};

}  // namespace

std::string hostFsName(const std::string& path) {
    std::error_code ec;
    std::filesystem::path probe = std::filesystem::absolute(path, ec);
    if (ec) return {};
    while (!probe.empty() && !std::filesystem::exists(probe, ec)) {
        // The root is its own parent, so a root that does not exist ends the climb here.
        if (probe == probe.parent_path()) return {};
        probe = probe.parent_path();
    }
    struct statfs st {};
    if (probe.empty() || ::statfs(probe.c_str(), &st) != 0) return {};
    for (const FsMagic& m : kMagics) {
        // Only the low 32 bits are compared, zero-extended, so a listed value with its top bit set
        // matches even where f_type is a signed type.
        if (static_cast<uint64_t>(static_cast<uint32_t>(st.f_type)) == m.magic) return m.name;
    }
    return {};
}

}  // namespace sectorama
