#pragma once
// Opening the converter driver's registry key for the converter the search found.

#include "platform/system_api.h"
#include "ports/converter_name.h"

namespace bw {

// Opens the key named by the serial part; when no key of that name exists, the key named by
// the whole part (serial numbers of other lengths, converters named by their USB location).
// Returns what the last RegOpenKeyA returned.
sys::LONG OpenConverterKey(const ConverterParts& converter, sys::HKEY* key);

}  // namespace bw
