#include "ports/port_names.h"

#include <algorithm>
#include <cstring>

#include "ports/port_search.h"
#include "window/main_form.h"

namespace bw {

void StorePortName(const std::string& name) {
    const std::size_t n = std::min(name.size(), sizeof MainForm->PortNameBuffer - 1);
    std::memcpy(MainForm->PortNameBuffer, name.data(), n);
    MainForm->PortNameBuffer[n] = '\0';
}

std::string DevicePathOfStoredName() {
    return std::string(kDevicePrefix) + MainForm->PortNameBuffer;
}

}  // namespace bw
