#pragma once
// The set of backends the program runs on, wired together in one place at start-up
// (real Linux backends in main, simulated ones in the simulator and tests).

#include <memory>

#include "clock.h"
#include "device_arrivals.h"
#include "os_services.h"
#include "serial_device.h"
#include "window_system.h"

namespace bw {

class Strands;

struct Platform {
    Clock* clock = nullptr;
    Timeline* timeline = nullptr;
    WindowSystem* windows = nullptr;
    Dialogs* dialogs = nullptr;
    Screen* screen = nullptr;
    Registry* registry = nullptr;
    DeviceNamespace* devices = nullptr;
    // Where the system describes its ports itself, they are read here instead of through the
    // registry and the device namespace (which may then stay null).
    PortDirectory* port_directory = nullptr;
    PortProbe* probe = nullptr;
    VersionInfo* version = nullptr;
    WorkingDirectory* cwd = nullptr;
    Files* files = nullptr;
    Sound* sound = nullptr;
    ProcessControl* process = nullptr;
    SerialDevices* serial = nullptr;
    // Program tasks running side by side (set by a Strands while it lives): the waits go
    // through it while a task runs.
    Strands* strands = nullptr;
    // Where converters coming and going are announced; null on a system that does not tell
    // (the Linux and Windows backends, for now).
    DeviceArrivals* arrivals = nullptr;
};

// A complete set of backends, owned: what a process keeps alive while the program runs.
// (Declared in this order so that the timeline goes before the clock it runs on.)
struct PlatformBackends {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Timeline> timeline;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<DeviceNamespace> devices;
    std::unique_ptr<PortDirectory> port_directory;
    std::unique_ptr<PortProbe> probe;
    std::unique_ptr<VersionInfo> version;
    std::unique_ptr<WorkingDirectory> cwd;
    std::unique_ptr<Files> files;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<ProcessControl> process;
    std::unique_ptr<SerialDevices> serial;
    std::unique_ptr<DeviceArrivals> arrivals;  // may stay null

    Platform View() const;  // the backends' addresses, for InstallPlatform
};

// The installed platform. Every pointer but `arrivals` must be set before the program runs,
// save the registry and device namespace of a system with a port directory, or the directory
// of one without.
Platform& Services();
void InstallPlatform(const Platform& p);

}  // namespace bw
