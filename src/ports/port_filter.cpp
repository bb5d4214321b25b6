#include "ports/port_filter.h"

#include "options/program_options.h"

namespace bw {

PortFilter CurrentPortFilter() {
    const ProgramOptions& options = CurrentOptions();
    return {options.serial.value_or(""), options.port.value_or("")};
}

}  // namespace bw
