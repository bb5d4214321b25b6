#pragma once
// Recognising the converter in the system's device names.

#include <optional>
#include <string>
#include <vector>

namespace bw {

// The name the converter's bus driver gives converters of this type.
inline constexpr const char* kConverterPrefix = "FTDIBUS#VID_0403+PID_6001+";
inline constexpr std::size_t kConverterPrefixLength = 26;
inline constexpr std::size_t kSerialPartLength = 9;

// The serial part (the up to 9 characters after the prefix) of the first device name that
// begins with the prefix, compared byte by byte and case-sensitively; later names are not
// looked at. Only the first 35 characters of a name are ever used, whatever its length.
std::optional<std::string> FindConverterSerialPart(const std::vector<std::string>& names);

// The converter key's path under HKEY_LOCAL_MACHINE for a serial part.
std::string ConverterKeyPath(const std::string& serial_part);

}  // namespace bw
