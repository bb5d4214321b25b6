/*
 * Picks the first converter device name whose name part carries the wanted serial and whose port
 * matches the wanted name, without regard to case. The serial check runs first, and the port is
 * looked up only when the serial passes and a port is asked for.
 */
#include "ports/converter_choice.h"

#include "ports/converter_name.h"

namespace bw {

namespace {

bool Passes(const std::string& device_name, const std::string& part, const PortFilter& filter,
            const PortNameLookup& port_name_of) {
    if (!filter.serial.empty() && !PartHasSerial(part, filter.serial)) return false;
    if (filter.port.empty()) return true;
    const std::optional<std::string> port_name = port_name_of(device_name);
    return port_name && PortNameMatches(filter.port, *port_name);
}

}  // namespace

// --port names the port as the list shows it, or as the device it stands for ("/dev/ttyUSB1"
// on Linux, "\\.\COM7" on Windows).
bool PortNameMatches(const std::string& wanted, const std::string& port_name) {
    // The empty prefix matches "COM7" as listed; the others let "\\.\COM7" or "/dev/ttyUSB1" name
    // the same port.
    for (const char* prefix : {"", "\\\\.\\", "/dev/"}) {
        if (EqualNoCase(wanted, prefix + port_name)) return true;
    }
    return false;
}

std::optional<std::string> ConverterNamePart(const std::string& device_name) {
    const std::optional<ConverterParts> parts = ConverterPartsOf(device_name);
    if (!parts) return std::nullopt;
    return parts->whole_part;
}

bool PartHasSerial(const std::string& part, const std::string& serial) {
    const char letter = part.empty() ? '\0' : part.back();
    const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    // Serial "A6008is" matches part "A6008isA", but not "A6008isPA" (one character too many) nor
    // "A6008is1" (not a letter); an empty part never passes.
    return part.size() == serial.size() + 1 && part.compare(0, serial.size(), serial) == 0 &&
           is_letter;
}

std::optional<std::string> ChooseConverter(const std::vector<std::string>& device_names,
                                           const PortFilter& filter,
                                           const PortNameLookup& port_name_of) {
    for (const std::string& name : device_names) {
        const std::optional<std::string> part = ConverterNamePart(name);
        if (part && Passes(name, *part, filter, port_name_of)) return name;
    }
    return std::nullopt;
}

}  // namespace bw
