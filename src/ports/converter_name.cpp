#include "ports/converter_name.h"

#include <cstring>

namespace bw {

std::optional<std::string> FindConverterSerialPart(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string head = name.substr(0, kConverterPrefixLength + kSerialPartLength);
        if (head.size() < kConverterPrefixLength) continue;
        if (std::memcmp(head.data(), kConverterPrefix, kConverterPrefixLength) != 0) continue;
        const std::string serial = head.substr(kConverterPrefixLength);
        // A name is a zero-terminated string: a part is cut at an embedded zero.
        return serial.substr(0, std::strlen(serial.c_str()));
    }
    return std::nullopt;
}

std::string ConverterKeyPath(const std::string& serial_part) {
    return "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + serial_part +
           "\\0000\\Device Parameters";
}

}  // namespace bw
