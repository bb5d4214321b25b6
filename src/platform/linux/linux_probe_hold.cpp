// The three ways other programs hold a serial device on Linux: the tty's exclusive flag
// (which does not stop root from opening it, so it is asked for), an advisory lock on the
// device, and the UUCP lock file of older tools. Only the last can be seen without opening
// the device, and opening it raises its lines, so the lock file is looked at first.

#include "platform/linux/linux_probe_hold.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/linux_serial_tty_calls.h"

namespace bw {

namespace {

bool ExclusiveFlagSet(TtyCalls& calls, int fd) {
    int exclusive = 0;
    return calls.Ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// "LCK..ttyUSB0" for /dev/ttyUSB0; a sub-directory such as /dev/pts/3 gives "LCK..pts_3".
std::string LockFileName(const std::string& path) {
    std::string name = path.compare(0, 5, "/dev/") == 0 ? path.substr(5) : path;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

// The lock file holds the owner's process id in ASCII, or as a 4-byte integer in old tools.
long LockOwner(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    if (size == 4 && std::strspn(text, " 0123456789\n") != 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text, 4);
        return binary;
    }
    return size > 0 ? std::strtol(text, nullptr, 10) : 0;
}

bool ProcessAlive(long pid) {
    if (pid <= 0) return false;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

bool UucpLockHeld(const std::string& lock_dir, const std::string& path) {
    return ProcessAlive(LockOwner(lock_dir + "/" + LockFileName(path)));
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
