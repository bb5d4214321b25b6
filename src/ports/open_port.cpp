/*
 * Turns a port name into the name the program keeps and into the device path it opens. It also
 * makes the test opening through the probe service and notifies every observer of the outcome.
 * Without a serial service the name serves as its own path.
 */
#include "ports/open_port.h"

#include "platform/observer.h"
#include "platform/platform.h"
#include "run/run_port_errors.h"

namespace bw {

std::string KeptPortName(const std::string& name) {
    // Keeps at most 55 characters, then cuts at an embedded zero.
    return name.substr(0, kMaxPortNameLength).c_str();  // a name ends at its first zero
}

std::string DevicePathOf(const std::string& name) {
    const SerialDevices* devices = Services().serial;
    return devices ? devices->DevicePathOf(name) : name;  // no serial service: nothing opens
}

std::string TestOpenPort(const std::string& name) {
    const std::string device = DevicePathOf(name);
    PortProbe* probe = Services().probe;
    // A missing probe service counts as a failed opening.
    const bool ok = probe && probe->CanOpen(device);
    Observers::Notify([&](EventObserver& o) { o.OnTestOpen(device, ok); });
    return ok ? "" : PortNotOpenedText(name);
}

std::string PortNotOpenedText(const std::string& name) {
    return PortErrorText(name) + "\n\nDer Port kann nicht geöffnet werden.";
}

}  // namespace bw
