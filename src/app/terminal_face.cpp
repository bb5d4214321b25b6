#include "app/terminal_face.h"

#include <cstdlib>
#include <iostream>

#include "app/message_hints.h"
#include "app/program_process.h"
#include "app/terminal_ending.h"
#include "options/program_options.h"
#include "platform/application.h"
#include "platform/text/text_backend.h"

namespace bw {

std::function<void(int signal)> HaltProgramOnInterrupt(std::atomic<bool>& over) {
    return [&over](int signal) {
        if (HaltRunningApplication(HaltReason::Terminated, kExitBySignal + signal) || over) return;
        // No application yet (the start itself may hang, on a file or a display that does not
        // answer): no port is open and nothing needs closing, so the signal ends the program
        // at once with its code. Waiting for the application would take the watch's thread,
        // and with it the second signal, with it.
        std::_Exit(kExitBySignal + signal);
    };
}

int RunTerminalFace(const ProgramOptions& options, const InterruptWatcher& watch_interrupts,
                    const SystemWiring& add_system) {
    // First, before any other thread exists: on Linux they all inherit the blocked signals.
    std::atomic<bool> over{false};
    std::unique_ptr<InterruptWatch> interrupts = watch_interrupts(HaltProgramOnInterrupt(over));
    TextConsoleSettings settings;
    settings.verbose = options.verbose;
    settings.quiet = options.quiet;
    settings.hint = [&options](const std::string& text) {
        return MessageHint(text, CurrentHintContext(options));
    };
    std::unique_ptr<TextConsole> console = MakeStdioTextConsole(std::move(settings));
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeTextWindowSystem(*console);
    b.dialogs = MakeTextDialogs(*console);
    b.screen = MakeTextScreen();
    add_system(b, *console);
    std::unique_ptr<Keyboard> keyboard = MakeTerminalKeyboard();
    process.terminal = TerminalParts{console.get(), keyboard.get()};
    const int status = process.Run(options, [&](int program_code) {
        over = true;
        console->Finish();
        const int ended =
            EndTerminalRun(program_code, console->FailureShown(), interrupts->Signal(), std::cerr);
        console->Finish();  // the lamps' last lines, as the port closed
        return ended;
    });
    interrupts.reset();
    return status;
}

}  // namespace bw
