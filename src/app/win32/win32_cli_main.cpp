// brennwerk-cli.exe, the console twin of brennwerk.exe for benches that script: the same
// program and options with the terminal face of `brennwerk --text` (lines on standard output,
// each box as a line on standard error, answered at once), so that a batch file or PowerShell
// gets the lines and the exit code in %ERRORLEVEL%. Ctrl-C and the console's closing end it
// as SIGINT and SIGTERM end the Linux program: the port closed first, DTR and RTS lowered.

#include "app/command_line.h"
#include "app/converter_listing.h"
#include "app/run_summary.h"
#include "app/terminal_face.h"
#include "app/win32/win32_system.h"
#include "platform/win32/win32_backend.h"

int main() {
    using namespace bw;
    // First, so that the answers to the command line show their umlauts too.
    const std::unique_ptr<ConsoleOutputMode> output = SetWin32ConsoleOutputMode();
    const std::unique_ptr<VersionInfo> version = MakeWin32VersionInfo();
    // The arguments as the system splits its UTF-16 command line, in UTF-8.
    ProgramOptions options;
    if (std::optional<int> ended = StartFromArguments(Win32ProcessArguments(), *version,
                                                      CommandLineSystem::WindowsConsole, options))
        return *ended;
    if (options.list) return PrintConverterList(options, AddWin32Discovery);
    if (options.summary) return PrintRunSummary(options, Win32StateRunLog);
    return RunTerminalFace(options, WatchWin32ConsoleControl,
                           [](PlatformBackends& b, TextConsole&) { AddWin32SystemBackends(b); });
}
