// Any 512 bytes through the three decoders, for every panel, and through the readers' BPB checks.
// The sector counts the imaging copies must be whole numbers whatever the fields hold.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fsanalysis/boot_sector_decoders.h"
#include "platform/volume/fat_volume.h"
#include "platform/volume/ntfs_volume.h"

using namespace sectorama;

namespace {

bool wholeCount(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<uint8_t, kBootSectorBytes> sector{};
    std::memcpy(sector.data(), data, std::min(size, sector.size()));
    // Bytes past the sector choose the used-cluster end the create panel reads.
    std::string usedEnd;
    for (size_t i = sector.size(); i < size && i < sector.size() + 20; ++i)
        usedEnd += static_cast<char>(data[i]);
    for (auto decode : {decodeFat, decodeFat32, decodeNtfs}) {
        for (Panel shown : {Panel::Create, Panel::Mount, Panel::Restore}) {
            MainState state;
            state.usedClustersEnd = usedEnd;
            DetailRows rows;
            DecoderOutputs out{shown, state, rows, ","};
            decode(sector, out);
            if (shown == Panel::Create &&
                (!wholeCount(state.txtImCompl) || !wholeCount(state.txtImCutt)))
                std::abort();
            if (shown == Panel::Restore && !wholeCount(state.DestSize)) std::abort();
        }
    }
    fatLayout(sector);
    ntfsLayout(sector);
    return 0;
}
