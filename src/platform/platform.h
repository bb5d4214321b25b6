#pragma once
// The set of backends the program runs on, wired together in one place at start-up
// (real Linux backends in main, simulated ones in the simulator and tests).

#include "clock.h"
#include "os_services.h"
#include "serial_device.h"
#include "window_system.h"

namespace bw {

struct Platform {
    Clock* clock = nullptr;
    Timeline* timeline = nullptr;
    WindowSystem* windows = nullptr;
    Dialogs* dialogs = nullptr;
    Screen* screen = nullptr;
    Registry* registry = nullptr;
    DeviceNamespace* devices = nullptr;
    PortProbe* probe = nullptr;
    VersionInfo* version = nullptr;
    WorkingDirectory* cwd = nullptr;
    Files* files = nullptr;
    Sound* sound = nullptr;
    ProcessControl* process = nullptr;
    SerialDevices* serial = nullptr;
};

// The installed platform. Every pointer must be set before the program runs.
Platform& Services();
void InstallPlatform(const Platform& p);

}  // namespace bw
