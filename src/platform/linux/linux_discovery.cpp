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

// The converter's serial number, or its USB location when it has none, with its port letter:
// "A" for the first interface.
std::string SerialPart(const FtdiConverter& c) {
    const std::string id = c.serial.empty() ? UsbLocationName(c.usb_path) : c.serial;
    return id + static_cast<char>('A' + c.interface_number);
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
    for (const SerialTty& t : ttys) {
        if (t.ftdi) names.push_back(FtdiDeviceName(*t.ftdi));
    }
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
    // Only the whole serial part names a key, as on Windows: a key named by the first 9
    // characters of several converters' names would give one converter's port for another.
    for (const SerialTty& t : ttys) {
        if (t.ftdi && ConverterKey(*t.ftdi) == key)
            return std::vector<RegValue>{StringValue("PortName", t.name)};
    }
    return std::nullopt;
}

}  // namespace bw
