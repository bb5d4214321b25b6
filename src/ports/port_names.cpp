/*
 * Copies a port name into the form's fixed buffer and builds the device path from what the buffer
 * holds.
 */
#include "ports/port_names.h"

#include <algorithm>
#include <cstring>

namespace bw {

void StorePortName(MainWindow& form, const std::string& name) {
    // Leaves one byte for the terminating zero, whatever the buffer's size.
    const std::size_t n = std::min(name.size(), sizeof form.PortNameBuffer - 1);
    std::memcpy(form.PortNameBuffer, name.data(), n);
    form.PortNameBuffer[n] = '\0';
}

std::string DevicePathOfStoredName(const MainWindow& form) {
    // "COM5" gives "\\.\COM5".
    return std::string(kDevicePrefix) + form.PortNameBuffer;
}

}  // namespace bw
