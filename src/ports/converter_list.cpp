#include "ports/converter_list.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/escaped_text.h"
#include "platform/platform.h"
#include "platform/system_api.h"
#include "ports/converter_choice.h"
#include "ports/port_search.h"

namespace bw {

namespace {

constexpr sys::DWORD kValueBufferSize = 200;

std::optional<std::string> ReadStringValue(const std::string& key_path, const char* value_name) {
    sys::HKEY key = nullptr;
    if (sys::RegOpenKeyA(sys::HKEY_LOCAL_MACHINE, key_path.c_str(), &key) != sys::ERROR_SUCCESS)
        return std::nullopt;
    char value[kValueBufferSize];
    sys::DWORD size = kValueBufferSize;
    const bool read =
        sys::RegQueryValueExA(key, value_name, nullptr, nullptr,
                              reinterpret_cast<sys::BYTE*>(value), &size) == sys::ERROR_SUCCESS;
    sys::RegCloseKey(key);
    if (!read) return std::nullopt;
    const std::string text(value, std::min<sys::DWORD>(size, kValueBufferSize));
    return text.substr(0, std::strlen(text.c_str()));
}

// The serial number in a name part: all but its interface letter. A converter without one is
// named by its USB location instead, which ends in a digit.
std::optional<std::string> SerialOfPart(const std::string& part) {
    if (part.size() < 2) return std::nullopt;
    const std::string serial = part.substr(0, part.size() - 1);
    if (!PartHasSerial(part, serial)) return std::nullopt;
    return serial;
}

// A value as the device reports it, its control characters escaped for the terminal.
std::string Shown(const std::optional<std::string>& value) {
    return value && !value->empty() ? EscapeControls(*value) : "-";
}

}  // namespace

std::string ConverterUsbKeyPath(const std::string& serial) {
    return "System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001\\" + serial;
}

std::vector<std::string> ListConverters(const PortFilter& filter) {
    std::vector<std::string> names;
    if (DeviceNamespace* devices = Services().devices) {
        if (auto listed = devices->Names()) names = std::move(*listed);
    }
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        if (!ChooseConverter({name}, filter, ConverterPortNameOf)) continue;
        const std::string part = *ConverterNamePart(name);
        const std::optional<std::string> serial = SerialOfPart(part);
        const std::optional<std::string> location =
            serial ? ReadStringValue(ConverterUsbKeyPath(*serial), "LocationInformation") : part;
        lines.push_back(Shown(serial) + "\t" + Shown(ConverterPortNameOf(name)) + "\t" +
                        Shown(location));
    }
    return lines;
}

}  // namespace bw
