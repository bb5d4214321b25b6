#pragma once
// Small helpers shared by the port search and the port choice.

#include <string>

namespace bw {

// The device prefix before a port name.
inline constexpr const char* kDevicePrefix = "\\\\.\\";

// Copies a port name into PortNameBuffer; a name longer than 55 characters is cut to fit.
void StorePortName(const std::string& name);
// "\\.\" followed by the name in PortNameBuffer.
std::string DevicePathOfStoredName();

}  // namespace bw
