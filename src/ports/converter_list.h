#pragma once
// brennwerk --list: the converters a bench can name on its command lines.

#include <string>
#include <vector>

#include "ports/port_filter.h"

namespace bw {

// One line per converter the port search would consider under the filter, in the order of
// the device names: its serial number (what --serial takes), its port (what --port takes) and
// its USB location, separated by tabs; "-" for what cannot be read. Reads the installed
// platform's device names and registry only: no window, no port opened.
std::vector<std::string> ListConverters(const PortFilter& filter);

}  // namespace bw
