/*
 * Fills a PlatformBackends set with Win32 implementations: either the discovery part alone, for
 * listing converters, or discovery plus the rest of the system, for running the program.
 */
#include "app/win32/win32_system.h"

#include "platform/win32/win32_backend.h"

namespace bw {

void AddWin32Discovery(PlatformBackends& b) {
    b.registry = MakeWin32Registry();
    b.devices = MakeWin32DeviceNamespace();
}

void AddWin32SystemBackends(PlatformBackends& b) {
    AddWin32Discovery(b);
    b.probe = MakeWin32PortProbe();
    b.version = MakeWin32VersionInfo();
    b.cwd = MakeWin32WorkingDirectory();
    b.files = MakeWin32Files();
    b.sound = MakeWin32Sound();
    b.process = MakeWin32Process();
    // The serial devices are given the clock already set in `b`.
    b.serial = MakeWin32SerialDevices(b.clock.get());
}

}  // namespace bw
