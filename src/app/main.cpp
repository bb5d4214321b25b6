// The Linux process entry: wires the real backends together, then runs the program.
// The command line (a folder to start in, options, --version, --help) is handled before any
// window; --text takes the terminal face instead (text_main.cpp).

#include "app/command_line.h"
#include "app/main_form.h"
#include "app/text_main.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_services.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"
#include "trace/program_trace.h"

int main(int argc, char** argv) {
    using namespace bw;
    if (std::optional<int> ended = StartFromCommandLine(argc, argv, *MakeLinuxVersionInfo(),
                                                        *MakeLinuxProcess(argv[0] ? argv[0] : "")))
        return *ended;
    if (TextFaceAsked()) return RunTextFace(argv[0] ? argv[0] : "");
    if (std::optional<int> refused = RefuseWithoutDisplay()) return *refused;
    PlatformBackends b;
    b.clock = MakeRealClock();
    auto trace = ProgramTrace::FromEnvironment(*b.clock);  // only when asked for
    b.timeline = std::make_unique<Timeline>(*b.clock);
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
    InstallPlatform(b.View());
    const int code = WinMain();
    if (trace) trace->Returned(code);
    return code;
}
