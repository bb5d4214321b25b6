#pragma once
// The program's own entry.

#include "options/program_options.h"

namespace bw {

// The process entry of the program (main calls it once the platform is installed): runs the
// window, with the command line's options, until the process ends; returns the process's exit
// code.
int WinMain(const ProgramOptions& options);

}  // namespace bw
