#pragma once
// The machine's serial ttys as the system's device tree shows them, and the Windows views
// the program reads of them: the registry's serial-port map, the converter driver's device
// keys, and the device namespace.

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
    std::string usb_path;      // where it is plugged in: bus, then the hub ports ("1-1.2")
};

struct SerialTty {
    std::string name;  // under /dev, such as ttyUSB0
    std::optional<FtdiConverter> ftdi;
};

// Every serial tty with hardware behind it, in name order (ttyS2 before ttyS10); nothing
// when the device tree cannot be read. Reads the device tree only; opens no device.
std::optional<std::vector<SerialTty>> DiscoverSerialTtys();

// The name the converter driver gives a port in the device namespace:
// "FTDIBUS#VID_0403+PID_6001+A6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}".
std::string FtdiDeviceName(const FtdiConverter& c);

// The device namespace: the ttys' plain names, then the converter names in the order of
// their USB paths (bus, hub ports, interface), so that the first converter is the same one
// on every search and after every reboot, whichever tty number the kernel gave it.
std::vector<std::string> DeviceNamesOf(const std::vector<SerialTty>& ttys);

// A registry key of the views above ("HARDWARE\DEVICEMAP\SERIALCOMM", a converter's
// "...\Device Parameters", its USB device key "...\Enum\USB\VID_0403&PID_6001\<serial>" with
// "LocationInformation" = its USB path), compared without regard to case; nothing for any
// other key.
std::optional<std::vector<RegValue>> RegistryKeyOf(const std::vector<SerialTty>& ttys,
                                                   const std::string& path);

}  // namespace bw
