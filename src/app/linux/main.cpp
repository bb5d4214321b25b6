// The Linux process entry: wires the real backends together, then runs the program.
// The command line (a folder to start in, options, --version, --help) is handled before any
// window; --text takes the terminal face instead (text_main.cpp).

#include <atomic>
#include <csignal>
#include <iostream>

#include "app/command_line.h"
#include "app/converter_listing.h"
#include "app/linux/linux_system.h"
#include "app/linux/text_main.h"
#include "app/program_process.h"
#include "app/run_summary.h"
#include "app/terminal_ending.h"
#include "platform/linux/linux_services.h"
#include "platform/qt/qt_backend.h"

int main(int argc, char** argv) {
    using namespace bw;
    const std::string argv0 = argv[0] ? argv[0] : "";
    ProgramOptions options;
    if (std::optional<int> ended =
            StartFromCommandLine(argc, argv, *MakeLinuxVersionInfo(), options))
        return *ended;
    if (options.list) return PrintConverterList(options, AddLinuxDiscovery);
    if (options.summary) return PrintRunSummary(options, [] { return LinuxStateRunLog(); });
    if (options.text) return RunTextFace(options, argv0);
    if (std::optional<int> refused = RefuseWithoutDisplay()) return *refused;
    // A signal closes the window's port as it does the terminal face's (lines lowered, lock
    // file removed) and ends with 128 plus its number.
    std::atomic<bool> over{false};
    std::unique_ptr<InterruptWatch> signals = HaltOnSignals(over);
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeQtWindowSystem();
    b.dialogs = MakeQtDialogs();
    b.screen = MakeQtScreen();
    AddLinuxSystemBackends(b, argv0, MakeQtBell());
    const int status = process.Run(options, [&](int code) {
        over = true;
        if (signals->Signal() == SIGTERM) process.TraceStopped();
        // (A watching bench stopped between runs ends with its own verdict.)
        const int signal = signals->Signal();
        return signal != 0 && code == kExitBySignal + signal ? EndBySignal(signal, std::cerr)
                                                             : code;
    });
    signals.reset();
    return status;
}
