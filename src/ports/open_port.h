#pragma once
// Opening a port by its name ("COM5", "ttyUSB0"): the names the program keeps and opens, and
// the test opening that comes before the port itself is opened.

#include <string>

namespace bw {

// The longest port name the program keeps; a longer one is cut to this length.
inline constexpr std::size_t kMaxPortNameLength = 55;

// The name as the program keeps it for its port and its messages.
std::string KeptPortName(const std::string& name);
// The device the program opens for the port `name`, in the system's own terms ("\\.\COM5",
// "/dev/ttyUSB0").
std::string DevicePathOf(const std::string& name);

// The test opening: read-only, no sharing, existing device. "" when the port exists and nobody
// (this program included) holds it; else the text that says it cannot be opened.
std::string TestOpenPort(const std::string& name);
// What the test opening's failure says.
std::string PortNotOpenedText(const std::string& name);

}  // namespace bw
