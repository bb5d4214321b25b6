// Program device names on Linux, and system errors as device errors.

#include <cerrno>
#include <cstring>

#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_errors.h"

namespace bw {

std::string LinuxDevicePath(const std::string& device_name) {
    if (!device_name.empty() && device_name[0] == '/') return device_name;
    return "/dev/" + device_name;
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
