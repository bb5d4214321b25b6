#pragma once
// The three board stages of the programming run, called in this order. Each returns true to
// go on, or false after it has told the operator what failed; the run then takes its failure
// tail, unless the stage marked the run as ended at once.

#include "run/run_context.h"

namespace bw {

// Restarts the microcontroller in boot mode through the reset line (DTR) and the mode line
// (RTS), checking each change on its echo (DSR, CTS).
bool EnterBootMode(RunContext& run);
// Synchronisation, baud-rate command and its echo, the ID check, "Connect".
bool SetUpLink(RunContext& run);
// Erase, code flash, data flash and the success end; true once the success end is done.
bool EraseAndProgramFlash(RunContext& run);

}  // namespace bw
