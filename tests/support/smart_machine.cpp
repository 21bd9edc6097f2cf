// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/smart_machine.h"

#include <string>

namespace sectorama::test {

void addSmartDisk(MachineBuilder& machine, int n, const std::vector<Recording>& recordings,
                  uint64_t sectors) {
    // Each recording gets a file named after disk and index. The names are joined with ", " into
    // one smart property, in the order they are served; for example disk 2 gets
    // "recordings/disk2-0.blob, recordings/disk2-1.blob".
    std::string files;
    for (std::size_t k = 0; k < recordings.size(); ++k) {
        const std::string file =
            "recordings/disk" + std::to_string(n) + "-" + std::to_string(k) + ".blob";
        writeRecording(machine.dir() / file, recordings[k]);
        files += (files.empty() ? "" : ", ") + file;
    }
    // With no recordings the disk gets no smart property at all.
    if (files.empty()) {
        machine.addDisk(n, sectors);
    } else {
        machine.addDisk(n, sectors, {}, {{"smart", files}});
    }
}

Recording criticalRecording() {
    std::vector<AttributeEntry> attributes = sampleAttributes();
    for (AttributeEntry& entry : attributes) {
        // Attribute 5's value becomes 36, equal to its threshold in sampleThresholds, with raw
        // 300; every other attribute keeps its sample value.
        if (entry.id == 5) {
            entry.value = 36;
            entry.raw = 300;
        }
    }
    // Only the attribute sector is replaced; identify, thresholds and status stay as in the
    // sample.
    Recording recording = sampleRecording();
    recording.data = attributeSector(attributes);
    return recording;
}

}  // namespace sectorama::test
