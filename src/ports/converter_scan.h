#pragma once
// Every converter the port search would consider, with what can be read of each: the bench
// programs them all, --list prints them.

#include <optional>
#include <string>
#include <vector>

#include "platform/os_services.h"
#include "ports/port_filter.h"

namespace bw {

struct FoundConverter {
    // As the system's device names hold it; on a system with a port directory, the port's
    // device path ("/dev/ttyUSB0").
    std::string device_name;
    ConverterFacts facts;
    // The search's text when the converter's key or its port name cannot be read ("" when
    // they can): such a converter cannot be programmed.
    std::string failure;
};

// The converters that pass the filter, in the system's order: from its port directory where it
// has one, else those among the device names, in their order, read through the registry.
// Nothing is opened.
std::vector<FoundConverter> ScanConverters(const PortFilter& filter);

// The port search's choice: the first converter that passes the filter. `listed` is false when
// the system named no device at all (its device names unreadable or empty).
struct ConverterChoice {
    bool listed = false;
    std::optional<FoundConverter> converter;
};
ConverterChoice ChooseFirstConverter(const PortFilter& filter);

// The first converter among `device_names` that passes the filter, read through the registry.
std::optional<FoundConverter> FirstConverter(const std::vector<std::string>& device_names,
                                             const PortFilter& filter);

// The USB device key that holds a converter's location ("LocationInformation").
std::string ConverterUsbKeyPath(const std::string& serial);

}  // namespace bw
