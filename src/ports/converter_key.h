#pragma once
// The converter driver's registry key for the converter the search found, and the values
// read from the machine's keys.

#include <optional>
#include <string>

#include "platform/system_api.h"
#include "ports/converter_name.h"

namespace bw {

// Opens the key named by the serial part; when no key of that name exists, the key named by
// the whole part (serial numbers of other lengths, converters named by their USB location).
// Returns what the last RegOpenKeyA returned.
sys::LONG OpenConverterKey(const ConverterParts& converter, sys::HKEY* key);

// "PortName" of the converter's key, or the search's text that says which of the two is
// missing.
struct ConverterPortNameRead {
    std::optional<std::string> name;
    const char* failure = nullptr;
};
ConverterPortNameRead ReadConverterPortNameOf(const ConverterParts& converter);

// A string value of a key under HKEY_LOCAL_MACHINE; nothing when the key or value cannot be
// read. The text ends after the bytes the read reported, or at its terminating zero.
std::optional<std::string> ReadMachineString(const std::string& key_path, const char* value_name);

}  // namespace bw
