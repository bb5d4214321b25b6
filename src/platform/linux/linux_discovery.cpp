// The Windows views of the discovered serial ttys.

#include "platform/linux/linux_discovery.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <regex>

namespace bw {

namespace {

constexpr const char* kSerialPortMap = "hardware\\devicemap\\serialcomm";
constexpr const char* kConverterKeyRoot = "System\\CurrentControlSet\\Enum\\FTDIBUS\\";
constexpr const char* kUsbKeyRoot = "System\\CurrentControlSet\\Enum\\USB\\";
constexpr const char* kConverterKeyTail = "\\0000\\Device Parameters";
constexpr const char* kDeviceClassTail = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string WithoutLeadingBackslash(const std::string& path) {
    return !path.empty() && path[0] == '\\' ? path.substr(1) : path;
}

RegValue StringValue(const std::string& name, const std::string& text) {
    RegValue v;
    v.name = name;
    v.type = REG_SZ;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return v;
}

std::string IdPart(const FtdiConverter& c) {
    return "VID_" + Upper(c.vendor_id) + "+PID_" + Upper(c.product_id) + "+";
}

// The converter's serial number with its port letter ("A" for the first interface). Without a
// serial number its USB location stands in, alone for the first interface as the Windows driver
// names a single-port converter; a further interface keeps its letter so the names stay apart.
std::string SerialPart(const FtdiConverter& c) {
    const char letter = static_cast<char>('A' + c.interface_number);
    if (c.serial.empty()) {
        const std::string location = UsbLocationName(c.usb_path);
        return c.interface_number == 0 ? location : location + letter;
    }
    return c.serial + letter;
}

// FNV-1a: a fixed fingerprint of a name, the same on every machine and every run.
std::uint32_t Fingerprint(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// The converter's key, under the name the Windows driver gives it: the whole serial part.
std::string ConverterKey(const FtdiConverter& c) {
    return Lower(kConverterKeyRoot + IdPart(c) + SerialPart(c) + kConverterKeyTail);
}

// The USB device's key, as Windows keeps it for a device with a serial number.
std::string UsbKey(const FtdiConverter& c) {
    return Lower(kUsbKeyRoot + ("VID_" + Upper(c.vendor_id) + "&PID_" + Upper(c.product_id)) +
                 "\\" + c.serial);
}

// "1-1.10", interface 0 -> {1, 1, 10, 0}: numbers compare as numbers (1-1.2 before 1-1.10).
std::vector<long> UsbOrder(const FtdiConverter& c) {
    std::vector<long> order;
    long number = -1;
    for (const char ch : c.usb_path) {
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            number = (number < 0 ? 0 : number * 10) + (ch - '0');
        } else if (number >= 0) {
            order.push_back(number);
            number = -1;
        }
    }
    if (number >= 0) order.push_back(number);
    order.push_back(c.interface_number);
    return order;
}

// The ttys of converters in the order the device namespace lists them.
std::vector<const SerialTty*> ConvertersInUsbOrder(const std::vector<SerialTty>& ttys) {
    std::vector<const SerialTty*> converters;
    for (const SerialTty& t : ttys) {
        if (t.ftdi) converters.push_back(&t);
    }
    std::stable_sort(converters.begin(), converters.end(),
                     [](const SerialTty* a, const SerialTty* b) {
                         return UsbOrder(*a->ftdi) < UsbOrder(*b->ftdi);
                     });
    return converters;
}

}  // namespace

std::string UsbLocationName(const std::string& usb_path) {
    // "<bus>-<port>[.<port>...]": the ports from the root hub down to the device.
    static const std::regex kUsbPath(R"(([0-9]+)-([0-9]+(?:\.[0-9]+)*))");
    std::smatch m;
    if (!std::regex_match(usb_path, m, kUsbPath)) return "";
    const std::string ports = m[2];
    const std::size_t last_dot = ports.rfind('.');
    const bool on_root_hub = last_dot == std::string::npos;
    const std::string hub =
        on_root_hub ? "usb" + m[1].str() : m[1].str() + "-" + ports.substr(0, last_dot);
    const std::string port = on_root_hub ? ports : ports.substr(last_dot + 1);
    const auto tier = 1 + std::count(ports.begin(), ports.end(), '.');
    char fingerprint[9];
    std::snprintf(fingerprint, sizeof fingerprint, "%08x", Fingerprint(hub));
    return std::to_string(tier) + "&" + fingerprint + "&0&" + port;
}

std::string FtdiDeviceName(const FtdiConverter& c) {
    return "FTDIBUS#" + IdPart(c) + SerialPart(c) + kDeviceClassTail;
}

std::vector<std::string> DeviceNamesOf(const std::vector<SerialTty>& ttys) {
    std::vector<std::string> names;
    for (const SerialTty& t : ttys) names.push_back(t.name);
    for (const SerialTty* t : ConvertersInUsbOrder(ttys)) names.push_back(FtdiDeviceName(*t->ftdi));
    return names;
}

std::optional<std::vector<RegValue>> RegistryKeyOf(const std::vector<SerialTty>& ttys,
                                                   const std::string& path) {
    const std::string key = Lower(WithoutLeadingBackslash(path));
    if (key == kSerialPortMap) {
        std::vector<RegValue> values;
        for (const SerialTty& t : ttys)
            values.push_back(StringValue("\\Device\\" + t.name, t.name));
        return values;
    }
    // Several converters may share a key name: the first one listed wins, as the search itself
    // only considers the first converter. Only the whole serial part names a converter's key,
    // as on Windows.
    for (const SerialTty* t : ConvertersInUsbOrder(ttys)) {
        if (!t->ftdi->serial.empty() && key == UsbKey(*t->ftdi)) {
            return std::vector<RegValue>{StringValue("LocationInformation", t->ftdi->usb_path)};
        }
        if (key == ConverterKey(*t->ftdi))
            return std::vector<RegValue>{StringValue("PortName", t->name)};
    }
    return std::nullopt;
}

}  // namespace bw
