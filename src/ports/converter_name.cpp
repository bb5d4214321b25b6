#include "ports/converter_name.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace bw {

namespace {

// The search copies each device name into a work buffer of this size, its zero included.
constexpr std::size_t kWorkBufferSize = 200;

}  // namespace

std::optional<ConverterParts> ConverterPartsOf(const std::string& name) {
    // A name is a zero-terminated string: it ends at an embedded zero.
    const std::string text = name.substr(0, kWorkBufferSize - 1).c_str();
    if (text.size() < kConverterPrefixLength) return std::nullopt;
    if (std::memcmp(text.data(), kConverterPrefix, kConverterPrefixLength) != 0)
        return std::nullopt;
    const std::string rest = text.substr(kConverterPrefixLength);
    return ConverterParts{rest.substr(0, kSerialPartLength), rest.substr(0, rest.find('#'))};
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ConverterKeyPath(const std::string& serial_part) {
    return "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + serial_part +
           "\\0000\\Device Parameters";
}

}  // namespace bw
