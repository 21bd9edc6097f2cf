// Placeholder until the virtual backend lands.
#include "platform/virtual/virtual_platform.h"

namespace sectorama {

VirtualLoad loadVirtualMachine(const std::string& machineDir) {
    return {nullptr, machineDir + "/machine.ini: the virtual backend is not built yet"};
}

}  // namespace sectorama
