#include "ports/converter_key.h"

namespace bw {

sys::LONG OpenConverterKey(const ConverterParts& converter, sys::HKEY* key) {
    const sys::LONG status = sys::RegOpenKeyA(sys::HKEY_LOCAL_MACHINE,
                                              ConverterKeyPath(converter.serial_part).c_str(), key);
    // Wherever the serial part names a key, that key is the converter's, whatever else exists.
    if (status != sys::ERROR_FILE_NOT_FOUND || converter.whole_part == converter.serial_part)
        return status;
    return sys::RegOpenKeyA(sys::HKEY_LOCAL_MACHINE, ConverterKeyPath(converter.whole_part).c_str(),
                            key);
}

}  // namespace bw
