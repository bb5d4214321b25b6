#pragma once
// How the terminal face (`brennwerk --text`) ends once the program has returned; shared by the
// Linux program and the simulator. The window ends the same way after a signal.

#include <ostream>

namespace bw {

constexpr int kExitFailureShown = 1;  // the terminal face after any failure message
constexpr int kExitBySignal = 128;    // plus the signal's number, as a shell reports it

// The process's exit status after the program returned with `program_code`: 1 when a failure
// message was shown, else the program's own (0, or 1 for a run that ended without success).
// After a signal (`signal`, 0: none) the status is EndBySignal's, unless the program took the
// signal as its normal end and ended with a code of its own.
int EndTerminalRun(int program_code, bool failure_shown, int signal, std::ostream& err);

// After Ctrl-C, SIGTERM, SIGHUP or SIGQUIT: the port is closed first, which lowers DTR and RTS
// (so that the board is held neither in reset nor in boot mode) and removes its lock file, and
// `err` is told in one line that the run was cut short. Returns 128 plus the signal's number.
int EndBySignal(int signal, std::ostream& err);

}  // namespace bw
