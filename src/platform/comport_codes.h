#pragma once
// The serial-port component's own error codes (system error numbers, as a port driver on
// Windows would give them) and the translation of device line errors into the event's set.

#include <cstdint>

#include "comport.h"
#include "serial_device.h"

namespace bw::comport_codes {

constexpr int kNotOpen = 6;            // ERROR_INVALID_HANDLE: no device behind the port
constexpr int kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr int kBusy = 170;             // ERROR_BUSY: the device name of an open port

inline LineFaults ToLineErrors(std::uint32_t bits) {
    LineFaults set = 0;
    if (bits & kLeBreak) set |= LineErrorSet(leBreak);
    if (bits & kLeFrame) set |= LineErrorSet(leFrame);
    if (bits & kLeOverrun) set |= LineErrorSet(leOverrun);
    if (bits & kLeParity) set |= LineErrorSet(leParity);
    if (bits & kLeRxOverflow) set |= LineErrorSet(leRxOverflow);
    return set;
}

}  // namespace bw::comport_codes
