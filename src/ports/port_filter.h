#pragma once
// Which converter the port search may take, as the command line names it (--serial, --port).
// Several boards on one bench: each instance of the program is given its own converter.

#include <string>

namespace bw {

struct PortFilter {
    std::string serial;  // the converter's USB serial number, without its interface letter
    std::string port;    // the port name its converter key holds (ttyUSB1, COM7)
    bool Empty() const { return serial.empty() && port.empty(); }
};

// Set once from the command line before the window is constructed; ResetPortState clears it.
void SetPortFilter(PortFilter filter);
const PortFilter& CurrentPortFilter();

// What the window's caption adds for a filter: " – A6008isP" (an en dash between blanks), the
// serial number first when both are given; nothing without a filter.
std::string PortFilterCaptionSuffix(const PortFilter& filter);

}  // namespace bw
