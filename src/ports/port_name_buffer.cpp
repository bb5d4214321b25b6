/*
 * Holds the global port name buffer, which starts as "COM1", and resets it together with the
 * search filter.
 */
#include <cstring>

#include "ports/port_filter.h"
#include "ports/port_search.h"

namespace bw {

char PortNameBuffer[kPortNameBufferSize] = "COM1";

void ResetPortState() {
    std::strcpy(PortNameBuffer, "COM1");
    // An empty filter lets the next search take the first converter.
    SetPortFilter({});
}

}  // namespace bw
