#include "ports/converter_scan.h"

#include <optional>

#include "platform/platform.h"
#include "ports/converter_choice.h"
#include "ports/converter_key.h"
#include "ports/converter_name.h"

namespace bw {
namespace {

// The serial number in a name part: all but its interface letter. A converter without one is
// named by its USB location instead, which ends in a digit.
std::optional<std::string> SerialOfPart(const std::string& part) {
    if (part.size() < 2) return std::nullopt;
    const std::string serial = part.substr(0, part.size() - 1);
    if (!PartHasSerial(part, serial)) return std::nullopt;
    return serial;
}

std::vector<std::string> DeviceNames() {
    if (DeviceNamespace* devices = Services().devices) {
        if (auto listed = devices->Names()) return std::move(*listed);
    }
    return {};
}

FoundConverter Found(const std::string& device_name, const ConverterParts& parts) {
    FoundConverter found;
    found.device_name = device_name;
    found.facts.serial = SerialOfPart(parts.whole_part);
    found.facts.location =
        found.facts.serial
            ? ReadMachineString(ConverterUsbKeyPath(*found.facts.serial), "LocationInformation")
            : parts.whole_part;
    const ConverterPortNameRead port = ReadConverterPortNameOf(parts);
    if (port.name) {
        found.facts.port = *port.name;
    } else {
        found.failure = port.failure;
    }
    return found;
}

}  // namespace

std::string ConverterUsbKeyPath(const std::string& serial) {
    return "System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001\\" + serial;
}

std::vector<FoundConverter> ScanConverters(const PortFilter& filter) {
    const PortNameLookup port_name_of = [](const std::string& name) -> std::optional<std::string> {
        const std::optional<ConverterParts> parts = ConverterPartsOf(name);
        return parts ? ReadConverterPortNameOf(*parts).name : std::nullopt;
    };
    std::vector<FoundConverter> found;
    for (const std::string& name : DeviceNames()) {
        if (!ChooseConverter({name}, filter, port_name_of)) continue;
        found.push_back(Found(name, *ConverterPartsOf(name)));
    }
    return found;
}

}  // namespace bw
