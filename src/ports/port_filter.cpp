/*
 * Builds the port filter from --serial and --port; an absent option leaves its field empty, which
 * matches every converter.
 */
#include "ports/port_filter.h"

#include "options/program_options.h"

namespace bw {

PortFilter FilterOf(const ProgramOptions& options) {
    return {options.serial.value_or(""), options.port.value_or("")};
}

}  // namespace bw
