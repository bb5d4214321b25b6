#pragma once
// The program in its window: the application, the window and its message loop.

#include "options/program_options.h"
#include "platform/keyboard.h"
#include "platform/text/text_console.h"

namespace bw {

// The terminal face's own parts, when the window is drawn as lines: a bench shows its rows on
// the console, and the keyboard (where there is one) starts its next round.
struct TerminalParts {
    TextConsole* console = nullptr;
    Keyboard* keyboard = nullptr;
};

// Runs the program's window, with the command line's options, until the process ends (each
// entry calls it once the platform is installed; the simulator once per scenario); returns the
// process's exit code.
int RunProgramWindow(const ProgramOptions& options, TerminalParts terminal = {});

}  // namespace bw
