// SPDX-License-Identifier: GPL-3.0-or-later
// An MFT record straight into the fixups, the attribute walk and the runlist decoder.
#include <vector>

#include "platform/volume/le_fields.h"
#include "platform/volume/ntfs_records.h"

using namespace sectorama;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint64_t totalClusters = le64(std::span(data, 8), 0);
    std::vector<uint8_t> record(data + 8, data + size);
    if (record.size() >= 512) record.resize(record.size() / 512 * 512);
    applyNtfsFixups(record);  // the walk below runs on fixed and unfixed records alike
    const auto attribute = findUnnamedAttribute(record, kNtfsAttrData);
    if (!attribute) return 0;
    residentValue(*attribute);
    if (const auto stream = decodeNonResident(*attribute, totalClusters)) {
        uint64_t vcn = 0;
        for (const DataRun& run : stream->runs) {
            if (run.vcn != vcn || run.length == 0 ||
                (run.lcn && *run.lcn + run.length > totalClusters))
                __builtin_trap();
            vcn += run.length;
        }
        if (vcn > totalClusters) __builtin_trap();
    }
    return 0;
}
