/*
 * Lists and chooses converters in one of two ways. Where the platform has a port directory, its
 * converter facts are filtered directly and each gets a /dev path. Otherwise each device name is
 * parsed as a converter name, filtered by ChooseConverter, and read through the registry for its
 * serial, location and port. ScanConverters returns every passing converter; ChooseFirstConverter
 * returns only the first, plus whether the system listed anything. Found records a missing key or
 * port name as the converter's failure instead of dropping it.
 */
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
    // A one-character part would leave an empty serial number.
    if (part.size() < 2) return std::nullopt;
    // Drops the final interface letter: "A1B2C3D4A" gives "A1B2C3D4".
    const std::string serial = part.substr(0, part.size() - 1);
    // When PartHasSerial rejects the pair, the part is taken as a USB location and no serial is
    // returned.
    if (!PartHasSerial(part, serial)) return std::nullopt;
    return serial;
}

// A converter the system's port directory lists, and whether the filter lets it pass: the
// serial number as the device reports it, the port as the list shows it or as its device.
bool Passes(const ConverterFacts& facts, const PortFilter& filter) {
    // An empty filter field matches every converter. A serial filter also rejects a converter
    // whose serial is unreadable, since an empty optional never equals a string.
    if (!filter.serial.empty() && facts.serial != filter.serial) return false;
    return filter.port.empty() || PortNameMatches(filter.port, facts.port);
}

std::vector<FoundConverter> Passing(std::vector<ConverterFacts> converters,
                                    const PortFilter& filter) {
    std::vector<FoundConverter> found;
    for (ConverterFacts& facts : converters) {
        if (!Passes(facts, filter)) continue;
        // The directory holds bare port names, so "ttyUSB0" becomes "/dev/ttyUSB0"; the failure
        // text stays empty.
        const std::string path = "/dev/" + facts.port;
        found.push_back(FoundConverter{path, std::move(facts), ""});
    }
    return found;
}

std::vector<std::string> DeviceNames() {
    // A missing device service and an unreadable name list both give an empty list.
    if (DeviceNamespace* devices = Services().devices) {
        if (auto listed = devices->Names()) return std::move(*listed);
    }
    return {};
}

FoundConverter Found(const std::string& device_name, const ConverterParts& parts) {
    FoundConverter found;
    found.device_name = device_name;
    found.facts.serial = SerialOfPart(parts.whole_part);
    // With a serial number, the location comes from the USB device key; without one, the whole
    // part is itself the location.
    found.facts.location =
        found.facts.serial
            ? ReadMachineString(ConverterUsbKeyPath(*found.facts.serial), "LocationInformation")
            : parts.whole_part;
    const ConverterPortNameRead port = ReadConverterPortNameOf(parts);
    if (port.name) {
        found.facts.port = *port.name;
    } else {
        // The port stays "" and the converter is still returned, carrying the text that says what
        // could not be read.
        found.failure = port.failure;
    }
    return found;
}

}  // namespace

std::string ConverterUsbKeyPath(const std::string& serial) {
    return "System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001\\" + serial;
}

std::vector<FoundConverter> ScanConverters(const PortFilter& filter) {
    if (const PortDirectory* directory = Services().port_directory)
        return Passing(directory->Converters().value_or(std::vector<ConverterFacts>{}), filter);
    std::vector<FoundConverter> found;
    for (const std::string& name : DeviceNames())
        if (auto converter = FirstConverter({name}, filter)) found.push_back(std::move(*converter));
    return found;
}

ConverterChoice ChooseFirstConverter(const PortFilter& filter) {
    if (const PortDirectory* directory = Services().port_directory) {
        auto converters = directory->Converters();
        // An unreadable directory counts as nothing listed, and the search reports it as failed.
        if (!converters) return {};
        std::vector<FoundConverter> found = Passing(std::move(*converters), filter);
        // Listed, but no converter passed the filter.
        if (found.empty()) return {true, std::nullopt};
        return {true, std::move(found.front())};
    }
    const std::vector<std::string> names = DeviceNames();
    // No device names at all: not listed.
    if (names.empty()) return {};
    return {true, FirstConverter(names, filter)};
}

std::optional<FoundConverter> FirstConverter(const std::vector<std::string>& device_names,
                                             const PortFilter& filter) {
    // Gives ChooseConverter a port name for each device name, so the --port filter can apply
    // before a converter is chosen; a name that is not a converter's gives nothing.
    const PortNameLookup port_name_of = [](const std::string& name) -> std::optional<std::string> {
        const std::optional<ConverterParts> parts = ConverterPartsOf(name);
        return parts ? ReadConverterPortNameOf(*parts).name : std::nullopt;
    };
    const std::optional<std::string> chosen = ChooseConverter(device_names, filter, port_name_of);
    // Parses the chosen name again to read its full facts.
    const std::optional<ConverterParts> parts = chosen ? ConverterPartsOf(*chosen) : std::nullopt;
    if (!parts) return std::nullopt;
    return Found(*chosen, *parts);
}

}  // namespace bw
