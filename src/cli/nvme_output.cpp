// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/nvme_output.h"

#include <iomanip>
#include <ostream>

#include "cli/json.h"
#include "cli/smart_output.h"
#include "diagnostics/smart_texts.h"

namespace sectorama::cli {

namespace {

// Needs query.nvme to be set, as it is read without a check; a status without a health log gives
// no fields.
std::vector<NvmeField> fieldsOf(const SmartStatus& status) {
    const std::optional<NvmeHealth>& health = status.query.nvme->health;
    return health ? nvmeFields(*health) : std::vector<NvmeField>{};
}

}  // namespace

// Has the same need for query.nvme, which the identity lines read first.
void printNvmeStatus(std::ostream& out, const SmartStatus& status) {
    out << "Disk " << status.diskNumber << " (NVMe)\n";
    if (const std::optional<NvmeIdentity>& id = status.query.nvme->identity) {
        out << "  Model:        " << visible(id->model)
            << "\n  Ser.No.:      " << visible(id->serialNumber)
            << "\n  Firmware:     " << visible(id->firmware) << '\n';
    } else {
        out << "  (no identity)\n";
    }
    out << "  Sectors:      " << status.totalSectors << "\n  Size:         " << status.sizeText
        << '\n';
    const std::vector<NvmeField> fields = fieldsOf(status);
    // The blank line before the fields is printed only when there are fields.
    if (!fields.empty()) out << '\n';
    for (const NvmeField& field : fields)
        out << "  " << std::left << std::setw(48) << field.name << field.text << '\n';
    out << '\n' << notificationWord(status) << ": " << statusMessage(status) << '\n';
}

void printNvmeStatusJson(std::ostream& out, const SmartStatus& status) {
    out << "{\n  \"transport\": \"nvme\",\n  \"identity\": ";
    if (const std::optional<NvmeIdentity>& id = status.query.nvme->identity) {
        out << "{\"model\": " << jsonString(id->model)
            << ", \"serial\": " << jsonString(id->serialNumber)
            << ", \"firmware\": " << jsonString(id->firmware) << "}";
    } else {
        out << "null";
    }
    out << ",\n  \"health\": ";
    const std::vector<NvmeField> fields = fieldsOf(status);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const NvmeField& f = fields[i];
        // Every field's number is written as its exact decimal text; wide ones are quoted so that
        // JSON readers that parse numbers as doubles keep all the digits.
        const std::string number = decimalText(f.number);
        // The first field opens the object and each later one is preceded by a comma; with no
        // fields the object is never opened and null is written below instead.
        out << (i == 0 ? "{\n    " : ",\n    ") << jsonString(f.key) << ": "
            << (f.wide ? jsonString(number) : number);
    }
    // Example: fields a = 1 and b = 2 give {"a": 1, "b": 2} across four lines closed by "  }"; no
    // fields give null.
    out << (fields.empty() ? "null" : "\n  }") << ",\n  \"fields\": [";
    // Repeats each field with its key, display name and text; with no fields the loop writes
    // nothing and the array closes at once as [].
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"key\": " << jsonString(fields[i].key)
            << ", \"name\": " << jsonString(fields[i].name)
            << ", \"text\": " << jsonString(fields[i].text) << "}";
    }
    out << (fields.empty() ? "]" : "\n  ]")
        << ",\n  \"notification\": " << jsonString(notificationWord(status))
        << ",\n  \"message\": " << jsonString(statusMessage(status))
        << ",\n  \"totalSectors\": " << status.totalSectors
        << ",\n  \"sizeText\": " << jsonString(status.sizeText) << "\n}\n";
}

}  // namespace sectorama::cli
