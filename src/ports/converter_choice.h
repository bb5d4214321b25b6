#pragma once
// Choosing the converter among the system's device names, by the port filter.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ports/port_filter.h"

namespace bw {

// The part of a converter's device name after the prefix, up to the next '#' or the end of
// the name ("A6008isPA"); nothing for a name that does not begin with the prefix.
std::optional<std::string> ConverterNamePart(const std::string& device_name);

// True when --port's `wanted` names the port: as the list shows it, or as the device it stands
// for ("/dev/ttyUSB1" on Linux, "\\.\COM7" on Windows), without regard to case.
bool PortNameMatches(const std::string& wanted, const std::string& port_name);

// True when a name part is the serial number followed by one interface letter.
bool PartHasSerial(const std::string& part, const std::string& serial);

// The converter's port name as its key holds it, or nothing when the key or the value cannot
// be read. Asked only when the filter names a port.
using PortNameLookup = std::function<std::optional<std::string>(const std::string& device_name)>;

// The first device name that belongs to a converter and passes the filter; without a filter
// the first converter's name, whatever it holds. Nothing when no converter passes.
std::optional<std::string> ChooseConverter(const std::vector<std::string>& device_names,
                                           const PortFilter& filter,
                                           const PortNameLookup& port_name_of);

}  // namespace bw
