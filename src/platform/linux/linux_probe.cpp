// The test opening of a port: read-only, and only when nobody (this program included) holds it.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/linux/linux_probe_hold.h"
#include "platform/linux/linux_serial.h"

namespace bw {

namespace {

class LinuxPortProbe : public PortProbe {
  public:
    explicit LinuxPortProbe(std::string lock_dir) : lock_dir_(std::move(lock_dir)) {}

    bool CanOpen(const std::string& device_name) override {
        const std::string path = LinuxDevicePath(device_name);
        // Without O_NONBLOCK the open of a tty can wait for a carrier that never comes.
        const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;  // missing, or no permission
        const bool free = HeldByOther(fd, path, lock_dir_, false) == 0;
        if (free) {
            // Opening a tty raises DTR and RTS; lower them at once, as the real opening does
            // (the lines of a port that another program holds are left alone).
            int lines = TIOCM_DTR | TIOCM_RTS;
            ioctl(fd, TIOCMBIC, &lines);
        }
        close(fd);
        return free;
    }

  private:
    std::string lock_dir_;
};

}  // namespace

std::unique_ptr<PortProbe> MakeLinuxPortProbe(std::string lock_dir) {
    return std::make_unique<LinuxPortProbe>(std::move(lock_dir));
}

}  // namespace bw
