#include "ports/converter_key.h"

#include <algorithm>
#include <cstring>

namespace bw {
namespace {

constexpr sys::DWORD kValueBufferSize = 200;

std::optional<std::string> ReadStringValue(sys::HKEY key, const char* value_name) {
    char value[kValueBufferSize];
    sys::DWORD size = kValueBufferSize;
    if (sys::RegQueryValueExA(key, value_name, nullptr, nullptr,
                              reinterpret_cast<sys::BYTE*>(value), &size) != sys::ERROR_SUCCESS)
        return std::nullopt;
    const std::string text(value, std::min<sys::DWORD>(size, kValueBufferSize));
    return text.substr(0, std::strlen(text.c_str()));
}

}  // namespace

sys::LONG OpenConverterKey(const ConverterParts& converter, sys::HKEY* key) {
    const sys::LONG status = sys::RegOpenKeyA(sys::HKEY_LOCAL_MACHINE,
                                              ConverterKeyPath(converter.serial_part).c_str(), key);
    // Wherever the serial part names a key, that key is the converter's, whatever else exists.
    if (status != sys::ERROR_FILE_NOT_FOUND || converter.whole_part == converter.serial_part)
        return status;
    return sys::RegOpenKeyA(sys::HKEY_LOCAL_MACHINE, ConverterKeyPath(converter.whole_part).c_str(),
                            key);
}

ConverterPortNameRead ReadConverterPortNameOf(const ConverterParts& converter) {
    sys::HKEY key = nullptr;
    if (OpenConverterKey(converter, &key) != sys::ERROR_SUCCESS)
        return {std::nullopt, "RegSchlüssel nicht gefunden !"};
    std::optional<std::string> name = ReadStringValue(key, "PortName");
    sys::RegCloseKey(key);
    if (!name) return {std::nullopt, "RegWert (PortName) nicht gefunden !"};
    return {std::move(name)};
}

std::optional<std::string> ReadMachineString(const std::string& key_path, const char* value_name) {
    sys::HKEY key = nullptr;
    if (sys::RegOpenKeyA(sys::HKEY_LOCAL_MACHINE, key_path.c_str(), &key) != sys::ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::string> text = ReadStringValue(key, value_name);
    sys::RegCloseKey(key);
    return text;
}

}  // namespace bw
