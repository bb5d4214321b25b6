/*
 * Reads registry keys and values through the platform's registry service. ReadMachineKey does
 * every read, and without a registry service every read yields nothing. ReadConverterKey tries the
 * serial-part key first and the whole-part key second. ReadConverterPortNameOf and
 * ReadMachineString then pick one text out of the key's values through ValueText.
 */
#include "ports/converter_key.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace bw {
namespace {

// The discovery reads a value into a buffer of this size; a larger value is not read.
constexpr std::size_t kValueBufferSize = 200;

std::optional<std::vector<RegValue>> ReadMachineKey(const std::string& path) {
    const Registry* registry = Services().registry;
    if (!registry) return std::nullopt;
    return registry->ReadKey(path);
}

}  // namespace

std::optional<std::string> ValueText(const std::vector<RegValue>& values, const char* value_name) {
    const std::string name = value_name;
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const RegValue& v) { return EqualNoCase(v.name, name); });
    // A value of more than 200 bytes counts as missing, as it would not fit the discovery's
    // buffer; a value of exactly 200 bytes still passes.
    if (it == values.end() || it->data.size() > kValueBufferSize) return std::nullopt;
    const std::string text(it->data.begin(), it->data.end());
    // Cuts at the first zero byte, so data "COM5\0\0" gives "COM5"; data without a zero is kept
    // whole.
    return text.substr(0, std::strlen(text.c_str()));
}

std::optional<std::vector<RegValue>> ReadConverterKey(const ConverterParts& converter) {
    auto values = ReadMachineKey(ConverterKeyPath(converter.serial_part));
    // Wherever the serial part names a key, that key is the converter's, whatever else exists.
    if (values || converter.whole_part == converter.serial_part) return values;
    // Reached only when the serial-part key is missing and the whole part differs from it, e.g. a
    // longer serial number whose first nine characters name no key.
    return ReadMachineKey(ConverterKeyPath(converter.whole_part));
}

ConverterPortNameRead ReadConverterPortNameOf(const ConverterParts& converter) {
    const auto values = ReadConverterKey(converter);
    // Each failure text names which read failed: the key or its "PortName" value.
    if (!values) return {std::nullopt, "RegSchlüssel nicht gefunden !"};
    std::optional<std::string> name = ValueText(*values, "PortName");
    if (!name) return {std::nullopt, "RegWert (PortName) nicht gefunden !"};
    return {std::move(name)};
}

std::optional<std::string> ReadMachineString(const std::string& key_path, const char* value_name) {
    const auto values = ReadMachineKey(key_path);
    if (!values) return std::nullopt;
    return ValueText(*values, value_name);
}

}  // namespace bw
