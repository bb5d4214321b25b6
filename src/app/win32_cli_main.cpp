// brennwerk-cli.exe, the console twin of brennwerk.exe for benches that script: the same
// program and options with the terminal face of `brennwerk --text` (lines on standard output,
// each box as a line on standard error, answered at once), so that a batch file or PowerShell
// gets the lines and the exit code in %ERRORLEVEL%. Ctrl-C and the console's closing end it
// as SIGINT and SIGTERM end the Linux program: the port closed first, DTR and RTS lowered.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/command_line.h"
#include "app/converter_listing.h"
#include "app/message_hints.h"
#include "app/program_process.h"
#include "app/terminal_ending.h"
#include "app/win32_system.h"
#include "options/program_options.h"
#include "platform/application.h"
#include "platform/text/text_backend.h"
#include "platform/win32/win32_backend.h"
#include "ports/converter_list.h"
#include "ports/port_filter.h"

namespace {

// --list: the converters the search would consider, one line each, from the device names
// and the registry alone (no port opened).
int ListConvertersAndEnd() {
    using namespace bw;
    PlatformBackends b;
    b.registry = MakeWin32Registry();
    b.devices = MakeWin32DeviceNamespace();
    InstallPlatform(b.View());
    const ConverterListing listing = AnswerConverterList(ListConverters(CurrentPortFilter()));
    for (const std::string& line : listing.out) std::puts(line.c_str());
    if (!listing.err.empty()) std::fprintf(stderr, "brennwerk: %s\n", listing.err.c_str());
    return listing.exit_code;
}

int RunTextFace() {
    using namespace bw;
    std::atomic<bool> over{false};
    std::unique_ptr<InterruptWatch> interrupts = WatchWin32ConsoleControl([&over](int signal) {
        // An interrupt in the moment before the program's application object exists halts
        // it as soon as it does.
        while (!HaltRunningApplication(HaltReason::Terminated, kExitBySignal + signal) && !over)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    TextConsoleSettings settings;
    settings.verbose = Verbose();
    settings.hint = [](const std::string& text) { return MessageHint(text, CurrentHintContext()); };
    std::unique_ptr<TextConsole> console = MakeStdioTextConsole(std::move(settings));
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeTextWindowSystem(*console);
    b.dialogs = MakeTextDialogs(*console);
    b.screen = MakeTextScreen();
    AddWin32SystemBackends(b);
    const int status = process.Run([&](int program_code) {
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

}  // namespace

int main() {
    using namespace bw;
    // First, so that the answers to the command line show their umlauts too.
    const std::unique_ptr<ConsoleOutputMode> output = SetWin32ConsoleOutputMode();
    const std::unique_ptr<VersionInfo> version = MakeWin32VersionInfo();
    const std::unique_ptr<ProcessControl> process = MakeWin32Process();
    // The arguments as the system splits its UTF-16 command line, in UTF-8.
    if (std::optional<int> ended = StartFromArguments(Win32ProcessArguments(), *version, *process,
                                                      CommandLineSystem::WindowsConsole))
        return *ended;
    if (ConverterListAsked()) return ListConvertersAndEnd();
    return RunTextFace();
}
