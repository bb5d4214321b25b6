// Finding the serial ttys in the device tree through libudev (sysfs only: no device is opened).

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "platform/linux/linux_discovery.h"

namespace bw {

namespace {

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <class T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

std::string Text(const char* s) {
    return s ? s : "";
}

bool HasDriver(udev_device* d, const char* driver) {
    return d && Text(udev_device_get_driver(d)) == driver;
}

// The device a tty belongs to. Newer kernels (6.5 on) put the serial core's own devices
// between a UART's tty and its hardware: a port device (bus "serial-base", driver "port")
// under a controller device (the same bus, driver "ctrl"), such as .../00:00/00:00:0/00:00:0.0
// or .../serial8250/serial8250:0/serial8250:0.3. Older kernels hang the tty on the hardware.
udev_device* HardwareOf(udev_device* tty) {
    udev_device* d = udev_device_get_parent(tty);
    while (d && Text(udev_device_get_subsystem(d)) == "serial-base") d = udev_device_get_parent(d);
    return d;
}

// A tty with hardware behind it. Virtual terminals and ptys have no parent device; the
// legacy 8250 driver registers placeholder ports (ttyS0..ttyS31) on its platform device
// whether or not a UART is there.
bool IsSerialPort(udev_device* tty) {
    udev_device* hardware = HardwareOf(tty);
    if (!hardware) return false;
    return !(Text(udev_device_get_subsystem(hardware)) == "platform" &&
             HasDriver(hardware, "serial8250"));
}

std::optional<FtdiConverter> FtdiOf(udev_device* tty) {
    udev_device* iface = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_interface");
    udev_device* port = udev_device_get_parent_with_subsystem_devtype(tty, "usb-serial", nullptr);
    if (!HasDriver(iface, "ftdi_sio") && !HasDriver(port, "ftdi_sio")) return std::nullopt;
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    if (!usb) return std::nullopt;
    FtdiConverter c;
    c.vendor_id = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    c.product_id = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    c.serial = Text(udev_device_get_sysattr_value(usb, "serial"));
    c.usb_path = Text(udev_device_get_sysname(usb));
    if (iface) {
        c.interface_number = static_cast<int>(std::strtol(
            Text(udev_device_get_sysattr_value(iface, "bInterfaceNumber")).c_str(), nullptr, 16));
    }
    return c;
}

// ttyS2 before ttyS10: the letters, then the number, then the whole name.
auto NameOrder(const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const std::string number = name.substr(digits);
    return std::make_tuple(name.substr(0, digits), number.size(), number, name);
}

}  // namespace

std::optional<std::vector<SerialTty>> DiscoverSerialTtys() {
    UdevPtr<udev> u(udev_new());
    if (!u) return std::nullopt;
    UdevPtr<udev_enumerate> e(udev_enumerate_new(u.get()));
    if (!e || udev_enumerate_add_match_subsystem(e.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(e.get()) < 0) {
        return std::nullopt;
    }
    std::vector<SerialTty> ttys;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
        UdevPtr<udev_device> tty(
            udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
        if (!tty || !IsSerialPort(tty.get())) continue;
        ttys.push_back({Text(udev_device_get_sysname(tty.get())), FtdiOf(tty.get())});
    }
    std::sort(ttys.begin(), ttys.end(), [](const SerialTty& a, const SerialTty& b) {
        return NameOrder(a.name) < NameOrder(b.name);
    });
    return ttys;
}

}  // namespace bw
