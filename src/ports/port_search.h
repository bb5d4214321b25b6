#pragma once
// The port search: the PC's serial ports and the converter whose port is to be opened, or the
// text that says why there is none. It opens nothing and shows nothing; whoever asked shows
// the result (the window its list and dialogs, a bench its rows).

#include <optional>
#include <string>
#include <vector>

#include "ports/converter_scan.h"
#include "ports/port_filter.h"

namespace bw {

struct PortSearch {
    // Every serial port of the PC, as the port list shows them, in the system's order.
    std::vector<std::string> ports;
    // The first converter that passes the filter, and its entry in `ports`.
    std::optional<FoundConverter> converter;
    int entry = -1;
    // What the search says when it found no port to open ("" when it found one).
    std::string failure;
};

// Lists the ports and chooses the converter (the first that passes --serial and --port).
PortSearch SearchPort(const PortFilter& filter);

// The converter's port name from its key, read as the search reads it; nothing when the key
// or its "PortName" cannot be read.
std::optional<std::string> ConverterPortNameOf(const std::string& device_name);

}  // namespace bw
