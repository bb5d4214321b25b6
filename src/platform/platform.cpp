/*
 * Keeps the installed set of backend pointers in one static Platform and builds that set from
 * owned backends. The pointers own nothing, so the backends behind them must outlive their use.
 */
#include "platform.h"

namespace bw {

Platform& Services() {
    static Platform installed;
    return installed;
}

void InstallPlatform(const Platform& p) {
    Services() = p;
}

// A null `arrivals` stays null.
Platform PlatformBackends::View() const {
    Platform p;
    p.clock = clock.get();
    p.timeline = timeline.get();
    p.windows = windows.get();
    p.dialogs = dialogs.get();
    p.screen = screen.get();
    p.registry = registry.get();
    p.devices = devices.get();
    p.port_directory = port_directory.get();
    p.probe = probe.get();
    p.version = version.get();
    p.cwd = cwd.get();
    p.files = files.get();
    p.sound = sound.get();
    p.process = process.get();
    p.serial = serial.get();
    p.arrivals = arrivals.get();
    return p;
}

}  // namespace bw
