// The Linux process entry: wires the real backends together, then runs the program.
// The program takes no command-line options; argument 0 names the executable.

#include "app/main_form.h"
#include "platform/clock.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_services.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"

int main(int /*argc*/, char** argv) {
    using namespace bw;
    const std::unique_ptr<Clock> clock = MakeRealClock();
    Timeline timeline(*clock);
    const auto windows = MakeQtWindowSystem();
    const auto dialogs = MakeQtDialogs();
    const auto screen = MakeQtScreen();
    const auto registry = MakeLinuxRegistry();
    const auto devices = MakeLinuxDeviceNamespace();
    const auto probe = MakeLinuxPortProbe();
    const auto version = MakeLinuxVersionInfo();
    const auto cwd = MakeLinuxWorkingDirectory();
    const auto files = MakeLinuxFiles();
    const auto sound = MakeLinuxSound(MakeQtBell());
    const auto process = MakeLinuxProcess(argv[0] ? argv[0] : "");
    const auto serial = MakeLinuxSerialDevices();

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

    return WinMain();
}
