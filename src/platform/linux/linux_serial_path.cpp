// Program device names on Linux, and system errors as device errors.

#include <cerrno>
#include <cstring>

#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_errors.h"

namespace bw {

std::string LinuxDevicePath(const std::string& device_name) {
    static const std::string kPrefix = "\\\\.\\";
    std::string name = device_name;
    if (name.compare(0, kPrefix.size(), kPrefix) == 0) name.erase(0, kPrefix.size());
    if (!name.empty() && name[0] == '/') return name;
    return "/dev/" + name;
}

DeviceError SystemError(int error) {
    // The device is gone (unplugged, hung up): the port cannot be used any more.
    const bool vanished = error == EIO || error == ENODEV || error == ENXIO;
    return DeviceError(error, std::strerror(error), vanished);
}

DeviceError LastSystemError() {
    return SystemError(errno);
}

bool NotSupported(int error) {
    return error == ENOTTY || error == EINVAL;
}

}  // namespace bw
