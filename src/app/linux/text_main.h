#pragma once
// The Linux program's two ways of starting besides its window: the terminal face
// (`brennwerk --text`) and the refusal to start a window where there is no display.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "options/program_options.h"
#include "platform/linux/linux_interrupts.h"

namespace bw {

// Takes Ctrl-C, SIGTERM, SIGHUP and SIGQUIT (call it before any other thread starts) and halts
// the program's application with 128 plus the signal's number at the first one; `over` says
// that the program has returned, so that no application is waited for any longer.
std::unique_ptr<InterruptWatch> HaltOnSignals(std::atomic<bool>& over);

// Runs the very same program with its window replaced by lines in the terminal. Returns the
// process's exit status: 0 after the success message, 1 after any failure message, 128 plus
// the signal's number after Ctrl-C (130), SIGTERM (143), SIGHUP (129) or SIGQUIT (131), which
// close the port first.
int RunTextFace(const ProgramOptions& options, const std::string& argv0);

// Without a display the window cannot open: says so in one line, with the way to run in a
// terminal, and gives the exit status; nothing when a display (or a Qt platform) is named.
std::optional<int> RefuseWithoutDisplay();

}  // namespace bw
