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

// The name the converter driver gives a port in the device namespace:
// "FTDIBUS#VID_0403+PID_6001+A6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}"; a
// converter without a serial number is named by its USB location instead,
// "FTDIBUS#VID_0403+PID_6001+2&e43fd256&0&4#0000#{...}" (port 4 of the hub at "1-1").
std::string FtdiDeviceName(const FtdiConverter& c);

// Where a device is plugged in, spelt as Windows names a USB device without a serial number:
// its tier below the root hub, a fingerprint of the hub it hangs on, 0, and its port on that
// hub. It stays the same while the device stays in the same socket. "" for a path that is
// not a USB device's ("usb1", "").
std::string UsbLocationName(const std::string& usb_path);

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
