// Opening a serial device on Linux: exclusively, as a raw 8N1 line with DTR and RTS off.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/linux/linux_probe_hold.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_device.h"
#include "platform/linux/linux_serial_errors.h"
#include "platform/linux/linux_serial_tty_calls.h"
#include "platform/linux/linux_uucp_lock.h"

namespace bw {

namespace {

void ClaimExclusively(TtyCalls& calls, int fd) {
    if (const int held = HeldByOther(calls, fd, true)) throw SystemError(held);
    // Further opens fail with EBUSY (except for root, which the advisory lock stops).
    if (calls.Ioctl(fd, TIOCEXCL, nullptr) != 0) throw LastSystemError();
}

int BitsPerByte(const SerialSettings& s) {
    return 1 + s.data_bits + (s.parity ? 1 : 0) + s.stop_bits;
}

class LinuxSerialDevices : public SerialDevices {
  public:
    LinuxSerialDevices(std::string lock_dir, std::shared_ptr<TtyCalls> calls, Clock& clock)
        : lock_dir_(std::move(lock_dir)), calls_(std::move(calls)), clock_(clock) {}

    std::string DevicePathOf(const std::string& port_name) const override {
        return LinuxDevicePath(port_name);
    }

    std::unique_ptr<SerialDevice> Open(const std::string& device_name,
                                       const SerialSettings& settings) override {
        const std::string path = LinuxDevicePath(device_name);
        // Opening a port in use would raise its holder's lines: it is not opened at all. The
        // lock file, taken first, shows every other instance that the port is ours.
        std::unique_ptr<UucpLock> lock = UucpLock::Take(lock_dir_, path);
        if (calls_->OpenedByOtherProcess(path)) throw SystemError(EBUSY);
        const int fd = calls_->Open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) throw LastSystemError();
        // Opening raised DTR and RTS: down at once, before any check, so the board's reset
        // and mode inputs see no more than the shortest pulse the system allows.
        LowerOutputLines(*calls_, fd);
        bool claimed = false;
        try {
            ClaimExclusively(*calls_, fd);
            claimed = true;
            ConfigureLine(*calls_, fd, settings);
            calls_->Flush(fd, TCIOFLUSH);
        } catch (const DeviceError&) {
            if (claimed) {
                // Nothing of ours may keep close() waiting; another holder's queue and
                // exclusive flag stay as they are.
                calls_->Flush(fd, TCOFLUSH);
                calls_->Ioctl(fd, TIOCNXCL, nullptr);
            }
            calls_->Close(fd);
            throw;
        }
        return std::make_unique<LinuxSerialDevice>(fd, settings.baud, BitsPerByte(settings), calls_,
                                                   clock_, std::move(lock));
    }

  private:
    std::string lock_dir_;
    std::shared_ptr<TtyCalls> calls_;
    Clock& clock_;
};

}  // namespace

std::unique_ptr<SerialDevices> MakeLinuxSerialDevices(std::string lock_dir,
                                                      std::shared_ptr<TtyCalls> calls,
                                                      Clock* clock) {
    static const std::unique_ptr<Clock> own_clock = MakeRealClock();
    if (!calls) calls = SystemTtyCalls();
    if (!clock) clock = own_clock.get();
    return std::make_unique<LinuxSerialDevices>(std::move(lock_dir), std::move(calls), *clock);
}

}  // namespace bw
