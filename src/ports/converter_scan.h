#pragma once
// Every converter the port search would consider, with what can be read of each: the bench
// programs them all, --list prints them.

#include <string>
#include <vector>

#include "ports/converter_facts.h"
#include "ports/port_filter.h"

namespace bw {

struct FoundConverter {
    std::string device_name;  // as the system's device names hold it
    ConverterFacts facts;
    // The search's text when the converter's key or its port name cannot be read ("" when
    // they can): such a converter cannot be programmed.
    std::string failure;
};

// The converters among the installed platform's device names that pass the filter, in the
// order of the device names. Reads the device names and the registry only: nothing opened.
std::vector<FoundConverter> ScanConverters(const PortFilter& filter);

// The USB device key that holds a converter's location ("LocationInformation").
std::string ConverterUsbKeyPath(const std::string& serial);

}  // namespace bw
