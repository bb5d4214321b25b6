#pragma once
// System error numbers as the serial device reports them.

#include "platform/serial_device.h"

namespace bw {

DeviceError SystemError(int error);
DeviceError LastSystemError();  // from errno
// The device has no such function (a pseudo-terminal has no modem lines, for example).
bool NotSupported(int error);

}  // namespace bw
