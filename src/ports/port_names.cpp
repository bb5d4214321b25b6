#include "ports/port_names.h"

#include <algorithm>
#include <cstring>

#include "ports/port_search.h"

namespace bw {

void StorePortName(const std::string& name) {
    const std::size_t n = std::min(name.size(), sizeof PortNameBuffer - 1);
    std::memcpy(PortNameBuffer, name.data(), n);
    PortNameBuffer[n] = '\0';
}

std::string DevicePathOfStoredName() {
    return std::string(kDevicePrefix) + PortNameBuffer;
}

}  // namespace bw
