#include "platform/platform_factory.h"

namespace sectorama {

PlatformChoice makePlatform(const std::optional<std::string>&) {
    return {nullptr, "sectorama: no platform backend is built yet"};
}

}  // namespace sectorama
