// The Windows process entry: wires the native Win32 backends together, then runs the
// program. The program takes no command-line options.

#include "app/main_form.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/win32/win32_backend.h"

// The system's entry point of a windowed program, declared here without the system headers.
extern "C" int __stdcall WinMain(struct HINSTANCE__* /*instance*/, struct HINSTANCE__* /*previous*/,
                                 char* /*command_line*/, int /*show*/) {
    using namespace bw;
    const std::unique_ptr<Clock> clock = MakeRealClock();
    Timeline timeline(*clock);
    const auto windows = MakeWin32WindowSystem();
    const auto dialogs = MakeWin32Dialogs();
    const auto screen = MakeWin32Screen();
    const auto registry = MakeWin32Registry();
    const auto devices = MakeWin32DeviceNamespace();
    const auto probe = MakeWin32PortProbe();
    const auto version = MakeWin32VersionInfo();
    const auto cwd = MakeWin32WorkingDirectory();
    const auto files = MakeWin32Files();
    const auto sound = MakeWin32Sound();
    const auto process = MakeWin32Process();
    const auto serial = MakeWin32SerialDevices();

    Platform p;
    p.clock = clock.get();
    p.timeline = &timeline;
    p.windows = windows.get();
    p.dialogs = dialogs.get();
    p.screen = screen.get();
    p.registry = registry.get();
    p.devices = devices.get();
    p.probe = probe.get();
    p.version = version.get();
    p.cwd = cwd.get();
    p.files = files.get();
    p.sound = sound.get();
    p.process = process.get();
    p.serial = serial.get();
    InstallPlatform(p);

    return bw::WinMain();
}
