#include "support/smart_fixtures.h"

#include <fstream>

namespace sectorama::test {

namespace {

void putText(Sector& sector, std::size_t offset, std::size_t length, std::string text) {
    text.resize(length, ' ');
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        sector[offset + i] = static_cast<uint8_t>(text[i + 1]);
        sector[offset + i + 1] = static_cast<uint8_t>(text[i]);
    }
}

void putLe16(Sector& sector, std::size_t offset, uint16_t value) {
    sector[offset] = static_cast<uint8_t>(value);
    sector[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void fixChecksum(Sector& sector) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 511; ++i) sum += sector[i];
    sector[511] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

void putRecord(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& payload) {
    out.insert(out.end(), tag, tag + 4);
    const auto length = static_cast<uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

Sector identifySector(const IdentifyFields& fields) {
    Sector sector(512, 0);
    putLe16(sector, 0, 0x0C5A);  // a fixed ATA disk
    putLe16(sector, 2, fields.cylinders);
    putLe16(sector, 6, fields.heads);
    putLe16(sector, 12, fields.sectorsPerTrack);
    putText(sector, 20, 20, fields.serial);
    putText(sector, 46, 8, fields.firmware);
    putText(sector, 54, 40, fields.model);
    putLe16(sector, 164, 0x746B);  // word 82: S.M.A.R.T. supported
    putLe16(sector, 170, 0x7469);  // word 85: S.M.A.R.T. enabled
    if (fields.checksum) {
        sector[510] = 0xA5;
        fixChecksum(sector);
    }
    return sector;
}

Sector attributeSector(const std::vector<AttributeEntry>& entries) {
    Sector sector(512, 0);
    putLe16(sector, 0, 0x0010);
    for (std::size_t i = 0; i < entries.size() && i < kSmartEntryCount; ++i) {
        const std::size_t at = 2 + 12 * i;
        const AttributeEntry& e = entries[i];
        sector[at] = e.id;
        putLe16(sector, at + 1, e.flags);
        sector[at + 3] = e.value;
        sector[at + 4] = e.worst;
        for (std::size_t b = 0; b < 6; ++b)
            sector[at + 5 + b] = static_cast<uint8_t>(e.raw >> (8 * b));
    }
    fixChecksum(sector);
    return sector;
}

Sector thresholdSector(const std::vector<ThresholdEntry>& entries) {
    Sector sector(512, 0);
    putLe16(sector, 0, 0x0010);
    for (std::size_t i = 0; i < entries.size() && i < kSmartEntryCount; ++i) {
        sector[2 + 12 * i] = entries[i].id;
        sector[3 + 12 * i] = entries[i].threshold;
    }
    fixChecksum(sector);
    return sector;
}

Sector withBadChecksum(Sector sector) {
    sector[511] = static_cast<uint8_t>(sector[511] + 1);
    return sector;
}

std::vector<uint8_t> recordingBytes(const Recording& recording) {
    std::vector<uint8_t> out;
    if (recording.identify) putRecord(out, "IDFY", *recording.identify);
    if (recording.status) {
        const uint32_t s = *recording.status;
        putRecord(out, "SMST",
                  {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16),
                   static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)});
    }
    if (recording.data) putRecord(out, "SMDT", *recording.data);
    if (recording.thresholds) putRecord(out, "SMTH", *recording.thresholds);
    return out;
}

void writeRecording(const std::filesystem::path& file, const Recording& recording) {
    std::filesystem::create_directories(file.parent_path());
    const std::vector<uint8_t> bytes = recordingBytes(recording);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

IdentifyFields sampleIdentity() {
    return {"ST3500418AS", "            5VM1ABCD", "CC38", 16383, 16, 63, true};
}

std::vector<AttributeEntry> sampleAttributes() {
    return {
        {1, 0x000F, 117, 99, 158512904},
        {3, 0x0003, 96, 95, 0},
        {4, 0x0032, 100, 100, 1087},
        {5, 0x0033, 100, 100, 0},
        {7, 0x000F, 78, 60, 64487713},
        {9, 0x0032, 89, 89, 9898},
        {10, 0x0013, 100, 100, 0},
        {12, 0x0032, 100, 100, 1085},
        {183, 0x0032, 100, 100, 0},
        {184, 0x0032, 100, 100, 0},
        {187, 0x0032, 100, 100, 0},
        {188, 0x0032, 100, 99, 1},
        {189, 0x003A, 100, 100, 0},
        {190, 0x0022, 62, 55, 0x2D1A0026},
        {194, 0x0022, 38, 45, (uint64_t{0x12} << 32) | 38},
        {195, 0x001A, 44, 36, 158512904},
        {197, 0x0012, 100, 100, 0},
        {198, 0x0010, 100, 100, 0},
        {199, 0x003E, 200, 200, 0},
        {240, 0x0000, 100, 253, 0x9A3C000026A1},
        {241, 0x0000, 100, 253, 2851906718},
        {242, 0x0000, 100, 253, 3197424306},
    };
}

std::vector<ThresholdEntry> sampleThresholds() {
    return {{1, 6},   {3, 0},    {4, 20},  {5, 36},  {7, 30},  {9, 0},    {10, 97}, {12, 20},
            {183, 0}, {184, 99}, {187, 0}, {188, 0}, {189, 0}, {190, 45}, {194, 0}, {195, 0},
            {197, 0}, {198, 0},  {199, 0}, {240, 0}, {241, 0}, {242, 0}};
}

Recording sampleRecording() {
    return {identifySector(sampleIdentity()), attributeSector(sampleAttributes()),
            thresholdSector(sampleThresholds()), 1};
}

}  // namespace sectorama::test
