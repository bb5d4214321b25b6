// The ways other programs hold a serial device that show only once it is open: the tty's
// exclusive flag (which does not stop root from opening it, so it is asked for) and an
// advisory lock on the device. Lock files (linux_uucp_lock.h) and other processes' open
// descriptors are seen before opening.

#include "platform/linux/linux_probe_hold.h"

#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/linux/linux_serial_tty_calls.h"
#include "platform/linux/linux_uucp_lock.h"

namespace bw {

namespace {

bool ExclusiveFlagSet(TtyCalls& calls, int fd) {
    int exclusive = 0;
    return calls.Ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

}  // namespace

bool HeldBeforeOpening(const std::string& lock_dir, TtyCalls& calls, const std::string& path) {
    return UucpLockHeld(lock_dir, path) || calls.OpenedByOtherProcess(path);
}

int HeldByOther(TtyCalls& calls, int fd, bool keep_lock) {
    if (ExclusiveFlagSet(calls, fd)) return EBUSY;
    if (calls.Flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? EBUSY : 0;
    if (!keep_lock) calls.Flock(fd, LOCK_UN);
    return 0;
}

void LowerOutputLines(TtyCalls& calls, int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    calls.Ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace bw
