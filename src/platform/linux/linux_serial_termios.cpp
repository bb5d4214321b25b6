// The port's settings as a termios line: raw bytes, no flow control, no echo, no waiting,
// and the lines dropped when the port closes.

#include <termios.h>

#include <cerrno>

#include "platform/linux/linux_serial_device.h"
#include "platform/linux/linux_serial_errors.h"
#include "platform/linux/linux_serial_tty_calls.h"

namespace bw {

namespace {

speed_t Speed(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            throw SystemError(EINVAL);
    }
}

tcflag_t CharacterSize(int data_bits) {
    switch (data_bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            throw SystemError(EINVAL);
    }
}

}  // namespace

void ConfigureLine(TtyCalls& calls, int fd, const SerialSettings& settings) {
    termios t{};
    if (calls.GetAttr(fd, &t) != 0) throw LastSystemError();  // ENOTTY: not a serial device
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // HUPCL: the driver keeps whatever an earlier user left (`stty -hupcl` lasts while the
    // converter is plugged in); with it, DTR and RTS also drop when this program dies.
    t.c_cflag |= CharacterSize(settings.data_bits) | CREAD | CLOCAL | HUPCL;
    if (settings.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR | IGNBRK);
    if (settings.parity) {
        t.c_cflag |= PARENB;  // even parity, checked
        t.c_iflag |= INPCK;
    }
    // Reads return what is there at once; waiting is done with poll().
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = Speed(settings.baud);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (calls.SetAttr(fd, &t) != 0) throw LastSystemError();
}

}  // namespace bw
