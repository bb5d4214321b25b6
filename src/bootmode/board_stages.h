#pragma once
// The three board stages of the programming run, called in this order. Each returns true to
// go on, or false after it has told the operator what failed (the run then takes its failure
// tail). A stage may also end the process itself.

namespace bw {

// Restarts the microcontroller in boot mode through the reset line (DTR) and the mode line
// (RTS), checking each change on its echo (DSR, CTS).
bool EnterBootMode();
// Synchronisation, baud-rate command and its echo, the ID check, "Connect".
bool SetUpLink();
// Erase, code flash, data flash and the success end. Never returns true: success ends the
// process.
bool EraseAndProgramFlash();

}  // namespace bw
