#pragma once
// The program in its window: the application, the window and its message loop.

#include "options/program_options.h"

namespace bw {

// Runs the program's window, with the command line's options, until the process ends (each
// entry calls it once the platform is installed; the simulator once per scenario); returns the
// process's exit code.
int RunProgramWindow(const ProgramOptions& options);

}  // namespace bw
