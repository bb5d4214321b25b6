#include "app/text_main.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/command_line.h"
#include "app/linux_system.h"
#include "app/program_process.h"
#include "app/terminal_ending.h"
#include "platform/application.h"
#include "platform/linux/linux_interrupts.h"
#include "platform/text/text_backend.h"

namespace bw {
namespace {

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

std::optional<int> RefuseWithoutDisplay() {
    if (Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("QT_QPA_PLATFORM"))
        return std::nullopt;
    std::fputs(
        "brennwerk: kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer); "
        "im Terminal läuft brennwerk --text.\n",
        stderr);
    return kExitUsage;
}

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
    std::unique_ptr<TextConsole> console = MakeStdioTextConsole();
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeTextWindowSystem(*console);
    b.dialogs = MakeTextDialogs(*console);
    b.screen = MakeTextScreen();
    AddLinuxSystemBackends(b, argv0, [c = console.get()] { c->Bell(); });
    const int status = process.Run([&](int /*program's own*/) {
        over = true;
        console->Finish();
        const int ended = EndTerminalRun(console->FailureShown(), interrupts->Signal(), std::cerr);
        console->Finish();  // the lamps' last lines, as the port closed
        return ended;
    });
    interrupts.reset();
    return status;
}

}  // namespace bw
