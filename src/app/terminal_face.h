#pragma once
// The terminal face, the same on every system (`brennwerk --text`, brennwerk-cli.exe): the
// program's window drawn as lines on a console, each box a line on standard error, and its
// ending (an interrupt closes the port first). Each system gives its interrupts and its
// backends.

#include <atomic>
#include <functional>
#include <memory>

#include "options/program_options.h"
#include "platform/interrupt_watch.h"
#include "platform/platform.h"
#include "platform/text/text_console.h"

namespace bw {

// Starts watching the system's interrupts, calling the handler with the signal's number.
using InterruptWatcher =
    std::function<std::unique_ptr<InterruptWatch>(std::function<void(int signal)>)>;
// Adds the system's backends to a set whose clock, window system, dialogs and screen are set.
using SystemWiring = std::function<void(PlatformBackends&, TextConsole&)>;

// What an interrupt does: halts the program's application with 128 plus the signal's number;
// before the application exists (no port open yet) it ends the process at once with that code.
// `over` says that the program has returned: its own ending then goes on.
std::function<void(int signal)> HaltProgramOnInterrupt(std::atomic<bool>& over);

// Runs the program on the terminal; the process's exit status: 0 after the success message,
// 1 after any failure message, 128 plus the signal's number after an interrupt.
int RunTerminalFace(const ProgramOptions& options, const InterruptWatcher& watch_interrupts,
                    const SystemWiring& add_system);

}  // namespace bw
