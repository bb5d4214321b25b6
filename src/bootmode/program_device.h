#pragma once

namespace bw {

// The programming run. Precondition: ComPort is open. Ends the process in every ending but
// one: a failure inside the serial-port component, which abandons the run by an exception.
void ProgramDevice();

}  // namespace bw
