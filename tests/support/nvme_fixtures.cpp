// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/nvme_fixtures.h"

#include <fstream>

namespace sectorama::test {

// Fields are written in order, so a later overlapping field wins. Bytes 0–7 of a field come from
// value.low and bytes 8–15 from value.high. For example, 311 (0x137) with width 2 at offset 1
// gives page[1] = 0x37 and page[2] = 0x01. at() throws past byte 511.
Page nvmeHealthPage(const std::vector<PageField>& fields) {
    Page page(512);
    for (const PageField& f : fields) {
        for (std::size_t i = 0; i < f.width; ++i) {
            const uint64_t half = i < 8 ? f.value.low : f.value.high;
            page.at(f.offset + i) = static_cast<uint8_t>(half >> (8 * (i % 8)));
        }
    }
    return page;
}

// Every value here fits in the low half; the high halves are zero.
Page healthyNvmePage() {
    return nvmeHealthPage({{1, 2, {311, 0}},
                           {3, 1, {100, 0}},
                           {4, 1, {10, 0}},
                           {5, 1, {3, 0}},
                           {32, 16, {1'000'000, 0}},
                           {48, 16, {2'000'000, 0}},
                           {128, 16, {4321, 0}},
                           {144, 16, {17, 0}}});
}

// The log is written under nvme/ and named relative to the folder in the "nvme" key. That key
// reads: file, model, serial and firmware, joined by ", ". The disk gets no partitions.
void addNvmeDisk(MachineBuilder& machine, int n, const Page& page, uint64_t sectors) {
    const std::string file = "nvme/disk" + std::to_string(n) + ".log";
    std::filesystem::create_directories(machine.dir() / "nvme");
    std::ofstream(machine.dir() / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(page.data()),
               static_cast<std::streamsize>(page.size()));
    machine.addDisk(
        n, sectors, {},
        {{"nvme", file + ", " + kNvmeModel + ", " + kNvmeSerial + ", " + kNvmeFirmware}});
}

}  // namespace sectorama::test
