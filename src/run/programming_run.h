#pragma once
// The programming run as a value: it is given an open port, the firmware file, the board's
// profile and a view, and returns how it ended. It never ends the process; its owner does
// that from the outcome.

#include "run/outcome.h"
#include "run/run_request.h"

namespace bw {

// The file stage, then the board stages: boot-mode entry, link set-up, erase and programming,
// and the release of the mode line. While it runs, the run reports the port's own failures
// itself (a failure abandons it at the failing call); a halt of the application (a signal, the
// window closed by the system) passes through it after the outcome was settled as cancelled.
Outcome ProgramBoard(const RunRequest& request);

}  // namespace bw
