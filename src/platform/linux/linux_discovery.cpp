// The Windows views of the discovered serial ttys.

#include "platform/linux/linux_discovery.h"

#include <algorithm>
#include <cctype>

namespace bw {

namespace {

constexpr const char* kSerialPortMap = "hardware\\devicemap\\serialcomm";
constexpr const char* kConverterKeyRoot = "System\\CurrentControlSet\\Enum\\FTDIBUS\\";
constexpr const char* kUsbKeyRoot = "System\\CurrentControlSet\\Enum\\USB\\";
constexpr const char* kConverterKeyTail = "\\0000\\Device Parameters";
constexpr const char* kDeviceClassTail = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
// The port search builds the key path from this many characters after "VID_....+PID_....+".
constexpr std::size_t kSearchedSerialLength = 9;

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

// The converter's serial number with its port letter: "A" for the first interface.
std::string SerialPart(const FtdiConverter& c) {
    return c.serial + static_cast<char>('A' + c.interface_number);
}

// The key names under which a converter's port name can be found: what the port search
// builds (the first characters of the device name after the id part) and, when different,
// the full serial part that the Windows driver uses.
std::vector<std::string> ConverterKeys(const FtdiConverter& c) {
    const std::string rest = SerialPart(c) + kDeviceClassTail;
    std::vector<std::string> keys{IdPart(c) + rest.substr(0, kSearchedSerialLength)};
    if (SerialPart(c) != rest.substr(0, kSearchedSerialLength)) {
        keys.push_back(IdPart(c) + SerialPart(c));
    }
    for (std::string& k : keys) k = Lower(kConverterKeyRoot + k + kConverterKeyTail);
    return keys;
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
    // Several converters may share the searched characters: the first one listed wins, as
    // the search itself only considers the first converter.
    for (const SerialTty* t : ConvertersInUsbOrder(ttys)) {
        if (!t->ftdi->serial.empty() && key == UsbKey(*t->ftdi)) {
            return std::vector<RegValue>{StringValue("LocationInformation", t->ftdi->usb_path)};
        }
        const auto keys = ConverterKeys(*t->ftdi);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            return std::vector<RegValue>{StringValue("PortName", t->name)};
        }
    }
    return std::nullopt;
}

}  // namespace bw
