// The Windows process entry: reads the command line (the same options as the Linux program,
// answered in boxes: a windowed exe has no console), then wires the native Win32 backends
// together and runs the program. BRENNWERK_EVENT_LOG asks for its trace.

#include "app/program_process.h"
#include "app/win32/win32_system.h"
#include "app/windowed_start.h"
#include "platform/win32/win32_backend.h"
#include "ports/converter_list.h"
#include "ports/port_filter.h"

namespace {

int RunWindow(const bw::ProgramOptions& options) {
    using namespace bw;
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeWin32WindowSystem();
    b.dialogs = MakeWin32Dialogs();
    b.screen = MakeWin32Screen();
    AddWin32SystemBackends(b);
    return process.Run(options);
}

}  // namespace

// The system's entry point of a windowed program, declared here without the system headers.
extern "C" int __stdcall WinMain(struct HINSTANCE__* /*instance*/, struct HINSTANCE__* /*previous*/,
                                 char* /*command_line*/, int /*show*/) {
    using namespace bw;
    const std::unique_ptr<VersionInfo> version = MakeWin32VersionInfo();
    // --list reads the device names and the registry alone: no window, no port opened.
    PlatformBackends listing;
    WindowedEntry entry;
    entry.version = version.get();
    entry.show_box = ShowWin32MessageBox;
    entry.list_converters = [&listing](const ProgramOptions& options) {
        AddWin32Discovery(listing);
        InstallPlatform(listing.View());
        return ListConverters(FilterOf(options));
    };
    entry.run_window = RunWindow;
    return RunWindowedCommandLine(Win32ProcessArguments(), entry);
}
