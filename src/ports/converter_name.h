#pragma once
// Recognising the converter in the system's device names.

#include <optional>
#include <string>

namespace bw {

// The name the converter's bus driver gives converters of this type.
inline constexpr const char* kConverterPrefix = "FTDIBUS#VID_0403+PID_6001+";
inline constexpr std::size_t kConverterPrefixLength = 26;
inline constexpr std::size_t kSerialPartLength = 9;

// What the search takes from a converter's device name.
struct ConverterParts {
    // The up to 9 characters after the prefix: an 8-character serial number and its port letter.
    std::string serial_part;
    // Everything after the prefix up to the next '#' or the end: a serial number of any length
    // and its letter, or the USB location the system names a converter without one by.
    std::string whole_part;
};

// The parts of `name` when it begins with the prefix, compared byte by byte and
// case-sensitively. A name counts as far as the search's 200-byte work buffer holds it, and
// up to an embedded zero.
std::optional<ConverterParts> ConverterPartsOf(const std::string& name);

// Names as the system compares them: without regard to the case of ASCII letters.
bool EqualNoCase(const std::string& a, const std::string& b);

// The converter key's path under HKEY_LOCAL_MACHINE for a serial part (or a whole part).
std::string ConverterKeyPath(const std::string& serial_part);

}  // namespace bw
