#pragma once
// Small helpers shared by the port search and the port choice.

#include <string>

#include "window/main_form.h"

namespace bw {

// The device prefix before a port name.
inline constexpr const char* kDevicePrefix = "\\\\.\\";

// Copies a port name into the form's PortNameBuffer; a name longer than 55 characters is cut
// to fit.
void StorePortName(MainWindow& form, const std::string& name);
// "\\.\" followed by the name in the form's PortNameBuffer.
std::string DevicePathOfStoredName(const MainWindow& form);

}  // namespace bw
