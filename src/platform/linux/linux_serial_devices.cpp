// Opening a serial device on Linux: exclusively, as a raw 8N1 line with DTR and RTS off.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/linux_probe_hold.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_device.h"
#include "platform/linux/linux_serial_errors.h"

namespace bw {

namespace {

void ClaimExclusively(int fd, const std::string& path, const std::string& lock_dir) {
    if (const int held = HeldByOther(fd, path, lock_dir, true)) throw SystemError(held);
    // Further opens fail with EBUSY (except for root, which the advisory lock stops).
    if (ioctl(fd, TIOCEXCL) != 0) throw LastSystemError();
}

// Opening a tty raises DTR and RTS; the board's reset and mode inputs must stay off.
void LowerOutputLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);  // a device without modem lines (a pty) has none to lower
}

int BitsPerByte(const SerialSettings& s) {
    return 1 + s.data_bits + (s.parity ? 1 : 0) + s.stop_bits;
}

class LinuxSerialDevices : public SerialDevices {
  public:
    explicit LinuxSerialDevices(std::string lock_dir) : lock_dir_(std::move(lock_dir)) {}

    std::unique_ptr<SerialDevice> Open(const std::string& device_name,
                                       const SerialSettings& settings) override {
        const std::string path = LinuxDevicePath(device_name);
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) throw LastSystemError();
        bool claimed = false;
        try {
            ClaimExclusively(fd, path, lock_dir_);
            claimed = true;
            LowerOutputLines(fd);
            ConfigureLine(fd, settings);
            tcflush(fd, TCIOFLUSH);
        } catch (const DeviceError&) {
            if (claimed) ioctl(fd, TIOCNXCL);  // another holder's flag stays as it is
            close(fd);
            throw;
        }
        return std::make_unique<LinuxSerialDevice>(fd, settings.baud, BitsPerByte(settings));
    }

  private:
    std::string lock_dir_;
};

}  // namespace

std::unique_ptr<SerialDevices> MakeLinuxSerialDevices(std::string lock_dir) {
    return std::make_unique<LinuxSerialDevices>(std::move(lock_dir));
}

}  // namespace bw
