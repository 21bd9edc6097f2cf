// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/machine_builder.h"

#include <fstream>
#include <stdexcept>

#include "platform/virtual/virtual_platform.h"

namespace sectorama::test {

namespace {

// Each key becomes one "k = v" line, in the map's sorted key order. An empty map gives an empty
// string.
std::string keyLines(const std::map<std::string, std::string>& keys) {
    std::string out;
    for (const auto& [k, v] : keys) out += k + " = " + v + "\n";
    return out;
}

// Little-endian: 0x01020304 written at `at` gives the bytes 04 03 02 01.
void putLe32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Both folders exist before any disk image is written or any volume is named.
MachineBuilder::MachineBuilder(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_ / "disks");
    std::filesystem::create_directories(dir_ / "volumes");
}

// Lines are kept in call order; a repeated key is written twice.
MachineBuilder& MachineBuilder::setMachine(const std::string& key, const std::string& value) {
    machineSection_ += key + " = " + value + "\n";
    return *this;
}

std::filesystem::path MachineBuilder::diskImage(int n) const {
    return dir_ / "disks" / ("disk" + std::to_string(n) + ".img");
}

std::filesystem::path MachineBuilder::addDisk(int n, uint64_t sectors,
                                              const std::vector<MbrPartition>& partitions,
                                              const std::map<std::string, std::string>& keys) {
    const auto image = diskImage(n);
    { std::ofstream create(image, std::ios::binary | std::ios::trunc); }
    // trunc discards any earlier image of the same number. The size always uses 512-byte sectors,
    // for example 2048 sectors give 1,048,576 bytes.
    std::filesystem::resize_file(image, sectors * 512);
    // With no partitions, sector 0 stays all zeros and carries no boot signature.
    if (!partitions.empty()) {
        std::vector<uint8_t> mbr(512, 0);
        // The MBR has room for four entries; any further partitions are left out.
        for (std::size_t i = 0; i < partitions.size() && i < 4; ++i) {
            // Entry i starts 16 bytes after the previous one, for example i = 2 at 0x1DE. The type
            // is at +4, the first sector at +8 and the count at +12. Other bytes, such as the
            // status and CHS fields, stay zero.
            const std::size_t entry = 0x1BE + 16 * i;
            mbr[entry + 4] = partitions[i].type;
            putLe32(mbr, entry + 8, partitions[i].firstSector);
            putLe32(mbr, entry + 12, partitions[i].sectorCount);
        }
        // The MBR boot signature in the sector's last two bytes.
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        // The file exists because it was created above, which writeAt requires.
        writeAt(image, 0, mbr);
    }
    // The ini names the image relative to the machine folder, matching diskImage.
    sections_.push_back("[disk." + std::to_string(n) + "]\nimage = disks/disk" + std::to_string(n) +
                        ".img\n" + keyLines(keys));
    return image;
}

MachineBuilder& MachineBuilder::addPartitionVolume(char letter, int disk, int partition,
                                                   const std::map<std::string, std::string>& keys) {
    // Disk and partition are written as numbers, and the reader resolves them.
    sections_.push_back(std::string("[volume.") + letter + "]\ndisk = " + std::to_string(disk) +
                        "\npartition = " + std::to_string(partition) + "\n" + keyLines(keys));
    return *this;
}

MachineBuilder& MachineBuilder::addImageVolume(char letter, const std::filesystem::path& image,
                                               const std::map<std::string, std::string>& keys) {
    sections_.push_back(std::string("[volume.") + letter + "]\nimage = " + image.string() + "\n" +
                        keyLines(keys));
    return *this;
}

MachineBuilder& MachineBuilder::addFile(const std::string& name, const std::filesystem::path& path,
                                        const std::map<std::string, std::string>& keys) {
    sections_.push_back("[file." + name + "]\npath = " + path.string() + "\n" + keyLines(keys));
    return *this;
}

// Sections are written as [machine] first, then every added section in call order, each followed
// by a blank line. trunc replaces an earlier machine.ini.
void MachineBuilder::write() const {
    std::ofstream ini(dir_ / "machine.ini", std::ios::trunc);
    ini << "[machine]\n" << machineSection_ << "\n";
    for (const auto& s : sections_) ini << s << "\n";
}

void writeAt(const std::filesystem::path& file, uint64_t byteOffset,
             const std::vector<uint8_t>& bytes) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    // Only failure to open throws; a missing file is not created.
    if (!f) throw std::runtime_error("writeAt: cannot open " + file.string());
    f.seekp(static_cast<std::streamoff>(byteOffset));
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Reads stop at the end of the file and the vector is cut to what was read. A 100-byte file read
// at 90 for 20 gives 10 bytes; an offset past the end gives none.
std::vector<uint8_t> readAt(const std::filesystem::path& file, uint64_t byteOffset,
                            std::size_t count) {
    std::ifstream f(file, std::ios::binary);
    std::vector<uint8_t> out(count, 0);
    f.seekg(static_cast<std::streamoff>(byteOffset));
    f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    out.resize(static_cast<std::size_t>(f.gcount()));
    return out;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file leaves the stream failed, so the iterators give an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ini holds only an empty [machine] section; the result is whatever platform
// loadVirtualMachine yields.
std::unique_ptr<Platform> loadEmptyMachine(const std::filesystem::path& dir) {
    MachineBuilder machine(dir);
    machine.write();
    return loadVirtualMachine(dir.string()).platform;
}

}  // namespace sectorama::test
