#pragma once
// The Win32 backends that brennwerk.exe and its console twin brennwerk-cli.exe share:
// registry, device names, probe, version, working directory, files, sound, process and
// serial ports.

#include "platform/platform.h"

namespace bw {

// Adds what finds the ports and converters (the registry, the device names) to `b`: enough
// for --list.
void AddWin32Discovery(PlatformBackends& b);

// Adds the system's backends to `b`, whose clock must already be set.
void AddWin32SystemBackends(PlatformBackends& b);

}  // namespace bw
