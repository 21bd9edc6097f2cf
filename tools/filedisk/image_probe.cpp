#include "image_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/common/posix_io.h"
#include "platform/volume/fat_volume.h"
#include "platform/volume/ntfs_volume.h"

namespace filedisk {

std::variant<ImageFacts, std::string> probeImage(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Non-blocking, so that a FIFO given as the image cannot hang the open.
    if (fd < 0) return file.string() + " cannot be opened: " + std::strerror(errno);
    struct stat st {};
    std::array<uint8_t, 512> sector{};
    // Judged on the opened file, not on a name that could change meanwhile.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::size_t got = regular ? sectorama::preadAll(fd, sector, 0) : 0;
    ::close(fd);
    if (!regular) return file.string() + " is not an image: it is no regular file";
    if (got < sector.size())
        return file.string() + " is not an image: it is shorter than one sector";
    ImageFacts facts;
    facts.fileBytes = static_cast<uint64_t>(st.st_size);
    if (const auto ntfs = sectorama::ntfsLayout(sector)) {
        facts.family = FsFamily::Ntfs;
        facts.fsName = "NTFS";
        facts.fileSystemBytes = ntfs->totalSectors * ntfs->bytesPerSector;
    } else if (const auto fat = sectorama::fatLayout(sector)) {
        facts.fsName = fat->entryBits == 32 ? "FAT32" : "FAT";
        facts.fileSystemBytes = fat->totalSectors * fat->bytesPerSector;
    } else {
        return file.string() + " is not an image: it holds no FAT or NTFS file system";
    }
    return facts;
}

}  // namespace filedisk
