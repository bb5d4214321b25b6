/*
 * Fills a PlatformBackends with the Linux implementations: the port directory alone for --list, or
 * every system backend for the window and terminal faces.
 */
#include "app/linux/linux_system.h"

#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_services.h"

namespace bw {

void AddLinuxDiscovery(PlatformBackends& b) {
    b.port_directory = MakeLinuxPortDirectory();
}

void AddLinuxSystemBackends(PlatformBackends& b, const std::string& argv0,
                            std::function<void()> bell) {
    AddLinuxDiscovery(b);
    b.probe = MakeLinuxPortProbe();
    b.version = MakeLinuxVersionInfo();
    b.cwd = MakeLinuxWorkingDirectory();
    b.files = MakeLinuxFiles();
    b.sound = MakeLinuxSound(std::move(bell));
    b.process = MakeLinuxProcess(argv0);
    // This reads b.clock, so the clock must be set before the call; serial devices use the UUCP
    // lock directory.
    b.serial = MakeLinuxSerialDevices(kUucpLockDir, nullptr, b.clock.get());
}

}  // namespace bw
