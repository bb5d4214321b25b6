// The PC's serial ports.

#include <cstring>

#include "comport.h"
#include "os_services.h"
#include "platform.h"

namespace bw {

namespace {
constexpr const char* kSerialPortMap = "\\HARDWARE\\DEVICEMAP\\SERIALCOMM";

// A string value's text: up to its terminating zero, or all of it when the zero is missing.
std::string StringValue(const RegValue& v) {
    const auto* chars = reinterpret_cast<const char*>(v.data.data());
    const void* zero = std::memchr(chars, 0, v.data.size());
    const std::size_t length = zero ? static_cast<const char*>(zero) - chars : v.data.size();
    return std::string(chars, length);
}
}  // namespace

std::vector<std::string> SerialPortNames() {
    if (const PortDirectory* directory = Services().port_directory)
        return directory->Ports().value_or(std::vector<std::string>{});
    std::vector<std::string> names;
    const Registry* registry = Services().registry;
    const auto values = registry ? registry->ReadKey(kSerialPortMap) : std::nullopt;
    if (!values) return names;
    for (const RegValue& v : *values) {
        if (v.type == REG_SZ) names.push_back(StringValue(v));
    }
    return names;
}

}  // namespace bw
