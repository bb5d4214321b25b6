/*
 * Linux start helpers: the display check that refuses to open a window, the signal watch that
 * halts the program, and the terminal face wired with the Linux system backends.
 */
#include "app/linux/text_main.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/linux/linux_system.h"
#include "app/terminal_face.h"
#include "platform/escaped_text.h"
#include "platform/linux/linux_interrupts.h"
#include "platform/qt/qt_backend.h"

namespace bw {

std::optional<int> RefuseWithoutDisplay() {
    const std::optional<std::string> why = UnreachableDisplay();
    if (!why) return std::nullopt;
    // The reason is printed with its control characters escaped, as every message is.
    std::fprintf(stderr,
                 "brennwerk: kein Bildschirm gefunden (%s); im Terminal läuft brennwerk --text.\n",
                 EscapeControls(*why).c_str());
    return kExitUsage;
}

std::unique_ptr<InterruptWatch> HaltOnSignals(std::atomic<bool>& over) {
    return WatchInterrupts(HaltProgramOnInterrupt(over));
}

int RunTextFace(const ProgramOptions& options, const std::string& argv0) {
    return RunTerminalFace(options, WatchInterrupts,
                           [&argv0](PlatformBackends& b, TextConsole& console) {
                               // The terminal face has no desktop bell, so the backends' bell
                               // rings the console's own Bell through a captured pointer to that
                               // console.
                               AddLinuxSystemBackends(b, argv0, [c = &console] { c->Bell(); });
                           });
}

}  // namespace bw
