// The test opening of a port: read-only, and only when nobody (this program included) holds it.

#include <fcntl.h>

#include "platform/linux/linux_probe_hold.h"
#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_tty_calls.h"

namespace bw {

namespace {

class LinuxPortProbe : public PortProbe {
  public:
    LinuxPortProbe(std::string lock_dir, std::shared_ptr<TtyCalls> calls)
        : lock_dir_(std::move(lock_dir)), calls_(std::move(calls)) {}

    bool CanOpen(const std::string& device_name) override {
        const std::string path = LinuxDevicePath(device_name);
        // Opening a port in use would raise its holder's lines: it is not opened at all.
        if (HeldBeforeOpening(lock_dir_, *calls_, path)) return false;
        // Without O_NONBLOCK the open of a tty can wait for a carrier that never comes.
        const int fd = calls_->Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;  // missing, or no permission
        // Opening raised DTR and RTS: down at once, before anything else, so the board sees
        // no more than the shortest pulse the system allows on its reset and mode inputs.
        LowerOutputLines(*calls_, fd);
        const bool free = HeldByOther(*calls_, fd, false) == 0;
        calls_->Close(fd);
        return free;
    }

  private:
    std::string lock_dir_;
    std::shared_ptr<TtyCalls> calls_;
};

}  // namespace

std::unique_ptr<PortProbe> MakeLinuxPortProbe(std::string lock_dir,
                                              std::shared_ptr<TtyCalls> calls) {
    if (!calls) calls = SystemTtyCalls();
    return std::make_unique<LinuxPortProbe>(std::move(lock_dir), std::move(calls));
}

}  // namespace bw
