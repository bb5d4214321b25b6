/*
 * Runs the Linux program's terminal face. It refuses a missing display for the windowed program.
 * For --text it wires the text window system, dialogs and screen plus the Linux backends into a
 * ProgramProcess, runs it, and turns the returned code into the exit status. Signals are watched
 * before any thread starts, and the `over` flag tells the watcher that the program has returned,
 * so it stops waiting for an application to halt.
 */
#include "app/text_main.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/command_line.h"
#include "app/linux_system.h"
#include "app/message_hints.h"
#include "app/program_process.h"
#include "app/terminal_ending.h"
#include "options/program_options.h"
#include "platform/application.h"
#include "platform/linux/linux_interrupts.h"
#include "platform/qt/qt_backend.h"
#include "platform/text/text_backend.h"

namespace bw {

// Returns nothing when a display answers, so the caller goes on; otherwise the reason is printed
// and kExitUsage becomes the exit status.
std::optional<int> RefuseWithoutDisplay() {
    const std::optional<std::string> why = UnreachableDisplay();
    if (!why) return std::nullopt;
    std::fprintf(stderr,
                 "brennwerk: kein Bildschirm gefunden (%s); im Terminal läuft brennwerk --text.\n",
                 why->c_str());
    return kExitUsage;
}

// The handler polls every 10 ms until HaltRunningApplication finds an application to halt, or
// until `over` shows that the program has returned and its ending deals with the signal.
std::unique_ptr<InterruptWatch> HaltOnSignals(std::atomic<bool>& over) {
    return WatchInterrupts([&over](int signal) {
        // A signal in the moment before the program's application object exists halts it
        // as soon as it does.
        while (!HaltRunningApplication(HaltReason::Terminated, kExitBySignal + signal) && !over)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
}

int RunTextFace(const std::string& argv0) {
    // First, before any other thread exists: they all inherit the blocked signals.
    std::atomic<bool> over{false};
    std::unique_ptr<InterruptWatch> interrupts = HaltOnSignals(over);
    TextConsoleSettings settings;
    settings.verbose = Verbose();
    settings.hint = [](const std::string& text) { return MessageHint(text, CurrentHintContext()); };
    std::unique_ptr<TextConsole> console = MakeStdioTextConsole(std::move(settings));
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeTextWindowSystem(*console);
    b.dialogs = MakeTextDialogs(*console);
    b.screen = MakeTextScreen();
    // The bell callback holds the console's raw pointer; the console is declared before `process`
    // and so outlives it.
    AddLinuxSystemBackends(b, argv0, [c = console.get()] { c->Bell(); });
    const int status = process.Run([&](int program_code) {
        over = true;
        // The console is finished before the ending so that its pending lines come before any
        // signal message on standard error.
        console->Finish();
        const int ended =
            EndTerminalRun(program_code, console->FailureShown(), interrupts->Signal(), std::cerr);
        console->Finish();  // the lamps' last lines, as the port closed
        return ended;
    });
    // Signal watching stops only once the program and its ending are done.
    interrupts.reset();
    return status;
}

}  // namespace bw
