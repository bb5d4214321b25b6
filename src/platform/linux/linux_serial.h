#pragma once
// The Linux backends of the serial port and of the system's views of it: the termios device,
// the port directory (the port list and the converters, from the device tree), and the test
// opening. Program device names "\\.\NAME" stand for /dev/NAME.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/os_services.h"
#include "platform/serial_device.h"

namespace bw {

class Clock;
class TtyCalls;

// UUCP lock files ("LCK..ttyUSB0", holding a process id) live here: other programs', and the
// one the real opening takes (/var/lock is a link to it on current systems).
inline constexpr const char* kUucpLockDir = "/run/lock";

// `calls` null: the system's own (tests stand in a scripted tty). `clock` (outliving the
// devices) tells when written bytes have left the wire; null: a real clock of its own.
std::unique_ptr<SerialDevices> MakeLinuxSerialDevices(std::string lock_dir = kUucpLockDir,
                                                      std::shared_ptr<TtyCalls> calls = nullptr,
                                                      Clock* clock = nullptr);
std::unique_ptr<PortDirectory> MakeLinuxPortDirectory();
std::unique_ptr<PortProbe> MakeLinuxPortProbe(std::string lock_dir = kUucpLockDir,
                                              std::shared_ptr<TtyCalls> calls = nullptr);

// Line watches whose threads are still running. A watch stopped while it hands an event
// to the GUI thread is let go and ends once that hand-over returns; whoever ends the
// application can wait for this to reach 0 so that no watch still waits on it.
std::size_t RunningLineWatches();

// "ttyUSB0" -> "/dev/ttyUSB0"; an absolute path stays as it is.
std::string LinuxDevicePath(const std::string& device_name);

}  // namespace bw
