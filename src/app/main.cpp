// The Linux process entry: wires the real backends together, then runs the program.
// The command line (a folder to start in, --version, --help) is handled before any window.

#include "app/command_line.h"
#include "app/program_process.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_services.h"
#include "platform/qt/qt_backend.h"

int main(int argc, char** argv) {
    using namespace bw;
    if (std::optional<int> ended = StartFromCommandLine(argc, argv, *MakeLinuxVersionInfo(),
                                                        *MakeLinuxProcess(argv[0] ? argv[0] : "")))
        return *ended;
    ProgramProcess process;
    PlatformBackends& b = process.backends;
    b.windows = MakeQtWindowSystem();
    b.dialogs = MakeQtDialogs();
    b.screen = MakeQtScreen();
    b.registry = MakeLinuxRegistry();
    b.devices = MakeLinuxDeviceNamespace();
    b.probe = MakeLinuxPortProbe();
    b.version = MakeLinuxVersionInfo();
    b.cwd = MakeLinuxWorkingDirectory();
    b.files = MakeLinuxFiles();
    b.sound = MakeLinuxSound(MakeQtBell());
    b.process = MakeLinuxProcess(argv[0] ? argv[0] : "");
    b.serial = MakeLinuxSerialDevices(kUucpLockDir, nullptr, b.clock.get());
    return process.Run();
}
