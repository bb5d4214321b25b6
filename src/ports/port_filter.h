#pragma once
// Which converter the port search may take, as the command line names it (--serial, --port).
// Several boards on one bench: each instance of the program is given its own converter.

#include <string>

#include "options/program_options.h"

namespace bw {

struct PortFilter {
    std::string serial;  // the converter's USB serial number, without its interface letter
    std::string port;    // the port name its converter key holds (ttyUSB1, COM7)
    bool Empty() const { return serial.empty() && port.empty(); }
};

// The filter the options set (empty without --serial and --port).
PortFilter FilterOf(const ProgramOptions& options);

}  // namespace bw
