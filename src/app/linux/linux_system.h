#pragma once
// The Linux backends that the window and the terminal face share: port directory,
// probe, version, working directory, files, sound, process and serial ports.

#include <functional>
#include <string>

#include "platform/platform.h"

namespace bw {

// Adds what finds the ports and converters (the port directory) to `b`: enough for --list.
void AddLinuxDiscovery(PlatformBackends& b);

// Adds the system's backends to `b`, whose clock must already be set; `bell` rings the
// face's own bell (the desktop's, or the terminal's).
void AddLinuxSystemBackends(PlatformBackends& b, const std::string& argv0,
                            std::function<void()> bell);

}  // namespace bw
