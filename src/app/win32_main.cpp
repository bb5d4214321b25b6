// The Windows process entry: wires the native Win32 backends together, then runs the
// program. The program takes no command-line options; BRENNWERK_EVENT_LOG asks for its trace.

#include "app/program_process.h"
#include "platform/win32/win32_backend.h"

// The system's entry point of a windowed program, declared here without the system headers.
extern "C" int __stdcall WinMain(struct HINSTANCE__* /*instance*/, struct HINSTANCE__* /*previous*/,
                                 char* /*command_line*/, int /*show*/) {
    using namespace bw;
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeWin32WindowSystem();
    b.dialogs = MakeWin32Dialogs();
    b.screen = MakeWin32Screen();
    b.registry = MakeWin32Registry();
    b.devices = MakeWin32DeviceNamespace();
    b.probe = MakeWin32PortProbe();
    b.version = MakeWin32VersionInfo();
    b.cwd = MakeWin32WorkingDirectory();
    b.files = MakeWin32Files();
    b.sound = MakeWin32Sound();
    b.process = MakeWin32Process();
    b.serial = MakeWin32SerialDevices(b.clock.get());
    return process.Run();
}
