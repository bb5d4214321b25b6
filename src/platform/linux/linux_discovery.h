#pragma once
// The machine's serial ttys as the system's device tree shows them, and what the program reads
// of them: the port list and the converters of the board's type.

#include <optional>
#include <string>
#include <vector>

#include "platform/os_services.h"

namespace bw {

// A USB serial converter run by the ftdi_sio driver.
struct FtdiConverter {
    std::string vendor_id;  // four hex digits, as the device reports them
    std::string product_id;
    std::string serial;        // the USB serial number ("" when the device has none)
    int interface_number = 0;  // 0 for a single-port converter
    std::string usb_path{};    // the USB device's name in the device tree: "1-1.4" is port 4
                               // of the hub on port 1 of bus 1
};

struct SerialTty {
    std::string name;  // under /dev, such as ttyUSB0
    std::optional<FtdiConverter> ftdi;
};

// Every serial tty with hardware behind it, in name order (ttyS2 before ttyS10); nothing
// when the device tree cannot be read. Reads the device tree only; opens no device.
std::optional<std::vector<SerialTty>> DiscoverSerialTtys();

// The ttys' names, in their order: the port list.
std::vector<std::string> PortNamesOf(const std::vector<SerialTty>& ttys);

// The converters of the board's type (USB 0403:6001) among the ttys, in the order of their USB
// paths (bus, hub ports, interface), so that the first converter is the same one on every
// search and after every reboot, whichever tty number the kernel gave it. A converter without
// a serial number has none; each one's location is its USB path.
std::vector<ConverterFacts> ConvertersOf(const std::vector<SerialTty>& ttys);

}  // namespace bw
