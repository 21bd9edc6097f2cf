// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/demo_machine.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <vector>

#include "platform/common/posix_io.h"
#include "platform/common/run_and_wait.h"
#include "platform/common/tool_packages.h"
#include "platform/common/unique_fd.h"
#include "platform/virtual/demo_drives.h"

#include <fcntl.h>
#include <unistd.h>

namespace sectorama {

namespace {

namespace fs = std::filesystem;
// Bytes per sector; every sector count below is multiplied by it to get an image size or a byte
// offset.
constexpr uint64_t kSector = 512;

// One primary partition as masterBootRecord writes it: a type byte, then the first sector and the
// sector count, both stored as 32-bit little-endian fields.
struct Partition {
    uint8_t type;
    uint64_t firstSector;
    uint64_t sectorCount;
};

// Disks of whole cylinders (255 x 63 sectors), so that a copy by geometry takes every sector.
// Disk 0: NTFS c: and FAT32 d:; disk 2: FAT16 e:.
constexpr uint64_t kCylinder = 255 * 63;
// 33 cylinders of 16065 sectors: 530145 sectors, or 271434240 bytes.
constexpr uint64_t kDisk0Sectors = 33 * kCylinder;
// c: starts at sector 2048 (byte 1048576) and holds 327680 sectors, which is 160 MiB; 0x07 is the
// MBR type for NTFS.
constexpr Partition kSystem{0x07, 2048, 327680};
// d: begins at sector 329728, right after c:, and runs to the end of disk 0: 530145 - 329728 =
// 200417 sectors; 0x0C is FAT32 with LBA.
constexpr Partition kData{0x0C, 2048 + 327680, kDisk0Sectors - 2048 - 327680};
// 9 cylinders: 144585 sectors.
constexpr uint64_t kDisk2Sectors = 9 * kCylinder;
constexpr Partition kRescue{0x06, 2048, kDisk2Sectors - 2048};

// What a build makes in the machine folder, and removes again when it fails.
constexpr const char* kMadeEntries[] = {"disks", "drives", "recordings", ".build", "machine.ini"};

// Builds each volume as an image of its own in .build, copies the volumes into the disk images
// under disks, then writes the drive recordings and machine.ini. Each step returns an empty string
// on success or a problem text, and the first problem skips every later step.
class Builder {
  public:
    // work_ is made from dir_, which works because dir_ is declared before it; progress_ is only
    // referenced, so the stream must outlive the builder.
    Builder(fs::path dir, std::ostream& progress)
        : dir_(std::move(dir)), work_(dir_ / ".build"), progress_(progress) {}

    // The three volume images must exist before assemble copies them into disks. The work folder
    // is removed afterwards on success and failure alike, because the disks no longer need its
    // images.
    std::string run() {
        std::error_code ec;
        fs::create_directories(work_, ec);
        // drives/c, drives/d and drives/e are the volume roots that machine.ini names.
        for (const char* sub : {"disks", "drives/c", "drives/d", "drives/e"})
            fs::create_directories(dir_ / sub, ec);
        if (ec) return "cannot create folders in " + dir_.string() + ": " + ec.message();
        std::string problem = makeSystemVolume();
        if (problem.empty())
            problem = makeFatVolume("d.img", kData, "32", "DATA",
                                    {{"DOCS/LETTER.TXT", 3000},
                                     {"DOCS/REPORT.TXT", 70000},
                                     {"PICTURES/HOLIDAY.BIN", 1500000},
                                     {"BACKUP.BIN", 4000000}});
        if (problem.empty())
            problem = makeFatVolume(
                "e.img", kRescue, "16", "RESCUE",
                {{"README.TXT", 1200}, {"SAVED/TABLE.BIN", 250000}, {"SAVED/LOG.TXT", 33333}});
        if (problem.empty()) problem = assemble();
        fs::remove_all(work_, ec);
        return problem;
    }

  private:
    // Returns empty when the tool exits with 0. A program that never started gets its own text;
    // otherwise the tool's captured output is reported.
    std::string tool(const std::vector<std::string>& argv) {
        const ProgramResult r = runAndWait(argv);
        if (r.exitCode == 0) return {};
        if (!r.started) return toolNotStartedText(argv[0]);
        return argv[0] + " failed: " + r.output;
    }

    // Deterministic contents, so two demo machines are byte for byte the same.
    fs::path sourceFile(const std::string& name, std::size_t bytes) {
        // Kept under .build/files, so run's removal of the work folder deletes these sources too.
        const fs::path path = work_ / "files" / name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);  // a failure shows as the tool's
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const bool text = name.ends_with(".TXT");
        // The seed depends only on the size and the name's length, so the same call always yields
        // the same bytes.
        uint32_t state =
            static_cast<uint32_t>(bytes) * 2654435761u + static_cast<uint32_t>(name.size());
        for (std::size_t i = 0; i < bytes; ++i) {
            // A 32-bit linear congruential step that wraps modulo 2^32; its top 8 bits give the
            // next byte.
            state = state * 1664525u + 1013904223u;
            // Text files get lowercase letters with a newline at every 64th byte (indexes 63, 127,
            // ...), so each line has 63 letters; other files take the raw top byte.
            const char c = text
                               ? (i % 64 == 63 ? '\n' : static_cast<char>('a' + (state >> 24) % 26))
                               : static_cast<char>(state >> 24);
            out.put(c);
        }
        return path;
    }

    // Creates or empties the file, then extends it to sectors * 512 bytes of zeros; for example,
    // 327680 sectors give 167772160 bytes for c:.
    std::string blankImage(const fs::path& path, uint64_t sectors) {
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        create.close();
        std::error_code ec;
        fs::resize_file(path, sectors * kSector, ec);
        return ec ? "cannot create " + path.string() + ": " + ec.message() : std::string();
    }

    // The volume is formatted as a separate file, so -p, -H and -S tell mkntfs the start sector
    // and the 255 x 63 geometry it will have on disk 0.
    std::string makeSystemVolume() {
        progress_ << "demo machine: formatting c: (NTFS)\n";
        const fs::path image = work_ / "c.img";
        std::string problem = blankImage(image, kSystem.sectorCount);
        if (problem.empty())
            problem = tool({"mkntfs", "-F", "-Q", "-q", "-L", "SYSTEM", "-p",
                            std::to_string(kSystem.firstSector), "-H", "255", "-S", "63",
                            image.string()});
        const std::pair<const char*, std::size_t> files[] = {{"README.TXT", 2500},
                                                             {"NOTES.TXT", 45000},
                                                             {"PHOTO.BIN", 2000000},
                                                             {"ARCHIVE.BIN", 6000000}};
        // Copies the files one by one; a problem already set by blankImage or mkntfs skips all of
        // them.
        for (const auto& [name, size] : files) {
            if (!problem.empty()) break;
            problem = tool({"ntfscp", "-f", image.string(), sourceFile(name, size).string(), name});
        }
        return problem;
    }

    // -h gives mkfs.vfat the partition's first sector, for the same reason as in makeSystemVolume.
    // mmd makes each file's top folder before mcopy copies the file into it.
    std::string makeFatVolume(const std::string& imageName, const Partition& part,
                              const std::string& bits, const std::string& label,
                              const std::vector<std::pair<std::string, std::size_t>>& files) {
        progress_ << "demo machine: formatting " << label << " (FAT" << bits << ")\n";
        const fs::path image = work_ / imageName;
        std::string problem = blankImage(image, part.sectorCount);
        if (problem.empty())
            problem = tool({"mkfs.vfat", "-F", bits, "-n", label, "-h",
                            std::to_string(part.firstSector), image.string()});
        // Folders already made, so DOCS is created once for both LETTER.TXT and REPORT.TXT; only
        // the part of a name before its first slash is made.
        std::vector<std::string> made;
        for (const auto& [name, size] : files) {
            if (!problem.empty()) break;
            const auto slash = name.find('/');
            if (slash != std::string::npos &&
                std::find(made.begin(), made.end(), name.substr(0, slash)) == made.end()) {
                made.push_back(name.substr(0, slash));
                problem = tool({"mmd", "-i", image.string(), "::/" + name.substr(0, slash)});
                if (!problem.empty()) break;
            }
            problem = tool(
                {"mcopy", "-i", image.string(), sourceFile(name, size).string(), "::/" + name});
        }
        return problem;
    }

    // Fills one 16-byte entry per partition from offset 0x1BE: type at +4, first sector at +8 and
    // count at +12, all little-endian. The boot flag and CHS fields stay zero, and bytes 510 and
    // 511 get the 0x55 0xAA signature.
    static std::vector<uint8_t> masterBootRecord(const std::vector<Partition>& parts) {
        std::vector<uint8_t> mbr(kSector, 0);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::size_t at = 0x1BE + 16 * i;
            mbr[at + 4] = parts[i].type;
            for (int b = 0; b < 4; ++b) {
                mbr[at + 8 + static_cast<std::size_t>(b)] =
                    static_cast<uint8_t>(parts[i].firstSector >> (8 * b));
                mbr[at + 12 + static_cast<std::size_t>(b)] =
                    static_cast<uint8_t>(parts[i].sectorCount >> (8 * b));
            }
        }
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        return mbr;
    }

    // Copies a volume image into a disk image, leaving runs of zeros as holes.
    static bool copySparse(const fs::path& from, int diskFd, uint64_t firstSector) {
        // Block k of the volume goes to byte firstSector * 512 + k * 65536 of the disk; for d:,
        // block 0 lands at 168820736.
        const UniqueFd opened(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        if (!opened.valid()) return false;
        const int in = opened.get();
        std::vector<uint8_t> block(1 << 16);
        bool ok = true;
        for (uint64_t offset = 0;; offset += block.size()) {
            const std::size_t n = preadAll(in, block, offset);
            if (n == 0) break;
            const bool zero =
                std::all_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n),
                            [](uint8_t b) { return b == 0; });
            // A failed write marks the copy as failed, but the remaining blocks are still tried.
            if (!zero &&
                pwriteAll(diskFd, std::span(block).first(n), firstSector * kSector + offset) != n)
                ok = false;
            // A short read means the end of the volume image was reached; an empty read has
            // already ended the loop above.
            if (n < block.size()) break;
        }
        return ok;
    }

    // Makes a zero-filled disk of full size, then writes the MBR at byte 0 and copies volumes[i]
    // to parts[i].firstSector. With no partitions, as for disk 1, the disk stays blank and gets no
    // MBR.
    std::string disk(const std::string& name, uint64_t sectors, const std::vector<Partition>& parts,
                     const std::vector<fs::path>& volumes) {
        const fs::path path = dir_ / "disks" / name;
        std::string problem = blankImage(path, sectors);
        if (!problem.empty() || parts.empty()) return problem;
        const UniqueFd opened(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        if (!opened.valid()) return "cannot open " + path.string();
        const int fd = opened.get();
        const auto mbr = masterBootRecord(parts);
        bool ok = pwriteAll(fd, mbr, 0) == mbr.size();
        for (std::size_t i = 0; i < volumes.size(); ++i)
            ok = ok && copySparse(volumes[i], fd, parts[i].firstSector);
        return ok ? std::string() : "cannot write " + path.string();
    }

    // Writes the three disks in order, then the drive recordings, then machine.ini last, so a
    // machine.ini is only written after all disks are made.
    std::string assemble() {
        progress_ << "demo machine: assembling disks\n";
        std::string problem =
            disk("disk0.img", kDisk0Sectors, {kSystem, kData}, {work_ / "c.img", work_ / "d.img"});
        if (problem.empty()) problem = disk("disk1.img", kDisk0Sectors, {}, {});
        if (problem.empty())
            problem = disk("disk2.img", kDisk2Sectors, {kRescue}, {work_ / "e.img"});
        if (!problem.empty()) return problem;
        const DemoDrives drives = writeDemoDrives(dir_);
        if (!drives.error.empty()) return drives.error;
        std::ofstream ini(dir_ / "machine.ini", std::ios::trunc);
        // The volume sections tie each drive letter to a disk and a 1-based partition number that
        // matches the MBR entries written above. disk0Key and disk2Key come from writeDemoDrives,
        // and disk 1 gets no such line.
        ini << "; Sectorama demo machine: disk 0 holds c: (NTFS) and d: (FAT32), disk 1 is a blank "
               "copy\n"
               "; target of the same size, disk 2 holds e: (FAT16) and has unreadable sectors,\n"
               "; which a write reallocates as a drive would (remap).\n"
               "[machine]\nsafe_mode = no\nnt = yes\n\n"
               "[disk.0]\nimage = disks/disk0.img\n"
            << drives.disk0Key
            << "\n[disk.1]\nimage = disks/disk1.img\n\n"
               "[disk.2]\nimage = disks/disk2.img\nunreadable = 40000-40063, 90000-90007, "
               "120000\nremap = yes\n"
            << drives.disk2Key
            << "\n"
               "[volume.c]\ndisk = 0\npartition = 1\nlabel = SYSTEM\nroot = drives/c\n\n"
               "[volume.d]\ndisk = 0\npartition = 2\nlabel = DATA\nroot = drives/d\n\n"
               "[volume.e]\ndisk = 2\npartition = 1\nlabel = RESCUE\nroot = drives/e\n";
        // The stream is checked after all output, so a failure either to open or to write is
        // reported.
        return ini ? std::string() : "cannot write " + (dir_ / "machine.ini").string();
    }

    fs::path dir_;
    // dir_/.build, which holds the volume images and source files while the build runs.
    fs::path work_;
    std::ostream& progress_;
};

}  // namespace

// Returns ok with no error when the build succeeds; otherwise it returns the first problem after
// the cleanup below.
DemoMachineResult createDemoMachine(const fs::path& dir, std::ostream& progress) {
    std::error_code ec;
    if (fs::exists(dir / "machine.ini", ec))
        return {false, (dir / "machine.ini").string() + ": a machine is already there"};
    // A failed build removes what it made; in a folder that already held such an entry, that
    // would be the user's own files.
    for (const char* made : kMadeEntries) {
        if (fs::exists(dir / made, ec))
            return {false, (dir / made).string() + ": already there; choose an empty folder"};
    }
    // Decides the cleanup after a failure: in a folder that existed, only the made entries are
    // removed; a folder this call created is removed whole.
    const bool existed = fs::exists(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) return {false, "cannot create " + dir.string() + ": " + ec.message()};
    const std::string problem = Builder(dir, progress).run();
    if (problem.empty()) return {true, {}};
    if (existed) {
        for (const char* made : kMadeEntries) fs::remove_all(dir / made, ec);
    } else {
        fs::remove_all(dir, ec);
    }
    return {false, problem};
}

}  // namespace sectorama
