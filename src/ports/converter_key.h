#pragma once
// The converter driver's registry key for the converter the search found, and the values
// read from the machine's keys (HKEY_LOCAL_MACHINE), as the Windows discovery walks them.

#include <optional>
#include <string>
#include <vector>

#include "platform/os_services.h"
#include "ports/converter_name.h"

namespace bw {

// The values of the key named by the serial part; when no key of that name exists, those of
// the key named by the whole part (serial numbers of other lengths, converters named by their
// USB location). Nothing when neither exists.
std::optional<std::vector<RegValue>> ReadConverterKey(const ConverterParts& converter);

// "PortName" of the converter's key, or the search's text that says which of the two is
// missing.
struct ConverterPortNameRead {
    std::optional<std::string> name;
    const char* failure = nullptr;
};
ConverterPortNameRead ReadConverterPortNameOf(const ConverterParts& converter);

// A value's text, read as into a buffer of 200 bytes: nothing when the value is missing or
// larger; else its bytes up to the first zero. Value names compare without regard to case.
std::optional<std::string> ValueText(const std::vector<RegValue>& values, const char* value_name);

// A string value of a key under HKEY_LOCAL_MACHINE; nothing when the key or value cannot be
// read.
std::optional<std::string> ReadMachineString(const std::string& key_path, const char* value_name);

}  // namespace bw
