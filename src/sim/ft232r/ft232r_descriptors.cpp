/*
 * Builds the byte images of the device, configuration and string descriptors, and the entry that
 * lists the device for USB/IP export. Multi-byte fields go in little-endian order through Put16Le.
 * The configuration is laid out as one block: the configuration header, the interface, then the
 * two endpoints.
 */
#include "sim/ft232r/ft232r_descriptors.h"

namespace bw::sim::ft232r {
namespace {

constexpr std::uint8_t kVendorSpecific = 0xFF;

// Low byte first, as USB descriptor fields are stored; 0x0403, for example, becomes 03 04.
void Put16Le(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The length byte counts the two header bytes plus two per character, so "FTDI" gives 10. Each
// char is widened through uint8_t into a 16-bit unit whose high byte is zero.
Bytes Utf16String(const std::string& text) {
    Bytes out = {static_cast<std::uint8_t>(2 + 2 * text.size()), 0x03};
    for (char c : text) Put16Le(out, static_cast<std::uint8_t>(c));
    return out;
}

}  // namespace

Bytes DeviceDescriptor(bool has_serial) {
    // 18 bytes long, descriptor type 0x01 (device).
    Bytes d = {18, 0x01};
    Put16Le(d, 0x0200);                        // USB 2.0
    // Class, subclass and protocol zero leave the class to the interface; the last byte is the
    // endpoint-0 packet size.
    d.insert(d.end(), {0x00, 0x00, 0x00, 8});  // class in the interface; control packets of 8
    Put16Le(d, kVendor);
    Put16Le(d, kProduct);
    Put16Le(d, kBcdDevice);
    // Manufacturer, product, serial number strings (0: none); one configuration.
    d.insert(d.end(), {1, 2, static_cast<std::uint8_t>(has_serial ? 3 : 0), 1});
    return d;
}

Bytes ConfigurationDescriptor() {
    Bytes c = {9, 0x02};
    // Total length of everything returned: configuration 9, interface 9, and two endpoints of 7
    // each, which gives 32.
    Put16Le(c, 9 + 9 + 7 + 7);
    // In 0xA0, bit 7 is the bit every configuration sets and bit 5 is remote wakeup; 45 is counted
    // in 2 mA units.
    c.insert(c.end(), {1, 1, 0, 0xA0, 45});  // one interface, value 1, bus powered, 90 mA
    // Interface 0, alternate setting 0, two endpoints, vendor-specific class, subclass and
    // protocol, and string index 2 (the product string).
    c.insert(c.end(), {9, 0x04, 0, 0, 2, kVendorSpecific, kVendorSpecific, kVendorSpecific, 2});
    for (std::uint8_t ep : {kBulkIn, kBulkOut}) {
        // Attributes 0x02 mark a bulk endpoint; the packet size and a zero polling interval
        // follow.
        c.insert(c.end(), {7, 0x05, ep, 0x02});
        Put16Le(c, kMaxPacket);
        c.push_back(0);
    }
    return c;
}

// Index 0 lists the single language 0x0409. An empty serial or an unknown index returns nothing,
// and Device::Control answers that with a stall.
std::optional<Bytes> StringDescriptor(std::uint8_t index, const std::string& serial) {
    switch (index) {
        case 0:
            return Bytes{4, 0x03, 0x09, 0x04};  // US English
        case 1:
            return Utf16String("FTDI");
        case 2:
            return Utf16String("FT232R USB UART");
        case 3:
            if (serial.empty()) return std::nullopt;
            return Utf16String(serial);
        default:
            return std::nullopt;
    }
}

// Bus 1, device 2 at full speed. The interface triple matches the vendor-specific one in the
// configuration descriptor.
usbip::DeviceInfo ExportInfo(const std::string& busid) {
    usbip::DeviceInfo d;
    d.path = "/sys/devices/brennwerk/usb1/" + busid;
    d.busid = busid;
    d.busnum = 1;
    d.devnum = 2;
    d.speed = usbip::kSpeedFull;
    d.vendor = kVendor;
    d.product = kProduct;
    d.bcd_device = kBcdDevice;
    d.configuration_value = 1;
    d.configurations = 1;
    d.interfaces = {usbip::Interface{kVendorSpecific, kVendorSpecific, kVendorSpecific}};
    return d;
}

}  // namespace bw::sim::ft232r
