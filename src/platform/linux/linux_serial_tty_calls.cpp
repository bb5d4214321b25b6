// The tty calls, made to the system.

#include "platform/linux/linux_serial_tty_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace bw {

int TtyCalls::Open(const std::string& path, int flags) {
    return open(path.c_str(), flags);
}

int TtyCalls::Close(int fd) {
    return close(fd);
}

int TtyCalls::Ioctl(int fd, unsigned long request, void* arg) {
    return ioctl(fd, request, arg);
}

int TtyCalls::Flock(int fd, int operation) {
    return flock(fd, operation);
}

int TtyCalls::GetAttr(int fd, termios* t) {
    return tcgetattr(fd, t);
}

int TtyCalls::SetAttr(int fd, const termios* t) {
    return tcsetattr(fd, TCSANOW, t);
}

int TtyCalls::Flush(int fd, int queue) {
    return tcflush(fd, queue);
}

int TtyCalls::LatencyTimerMs(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    std::ifstream file("/sys/dev/char/" + std::to_string(major(st.st_rdev)) + ":" +
                       std::to_string(minor(st.st_rdev)) + "/device/latency_timer");
    int ms = 0;
    return file >> ms && ms > 0 ? ms : 0;
}

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool AllDigits(const char* name) {
    if (!*name) return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

// Whether one of the process's descriptors is the character device `dev_major`:`dev_minor`. The
// status of a descriptor's entry in /proc is that of the open file itself, whatever path it
// was opened under (a bind mount, another mount namespace); the path names are never
// compared and nothing is opened. The attributes a network file system has cached will do
// (AT_STATX_DONT_SYNC): a server that does not answer keeps no look waiting.
bool ProcessHasOpen(const char* pid, unsigned dev_major, unsigned dev_minor) {
    Dir fds(opendir((std::string("/proc/") + pid + "/fd").c_str()));
    if (!fds) return false;  // ended meanwhile, or another user's
    struct statx st {};
    while (const dirent* e = readdir(fds.get())) {
        if (e->d_name[0] == '.') continue;
        if (statx(dirfd(fds.get()), e->d_name, AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0 &&
            S_ISCHR(st.stx_mode) && st.stx_rdev_major == dev_major &&
            st.stx_rdev_minor == dev_minor)
            return true;
    }
    return false;
}

}  // namespace

// One statx() per descriptor of every process this user may look into, nothing opened or
// read: about 10 us per descriptor on the project's busy 2-core machine (7.8 ms for 750
// descriptors; a process holding 10000 more adds about 0.1 s), as much as reading the links'
// names cost before. On a machine with very many descriptors the look ends after kLookLimit
// without having seen a holder: the lock file, the tty's exclusive flag and the advisory lock
// still keep the usual holders out.
bool TtyCalls::OpenedByOtherProcess(const std::string& path) {
    constexpr auto kLookLimit = std::chrono::milliseconds(500);
    const auto end = std::chrono::steady_clock::now() + kLookLimit;
    struct stat device {};
    if (stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return false;
    Dir proc(opendir("/proc"));
    if (!proc) return false;
    const std::string self = std::to_string(getpid());
    while (const dirent* e = readdir(proc.get())) {
        if (AllDigits(e->d_name) && e->d_name != self &&
            ProcessHasOpen(e->d_name, major(device.st_rdev), minor(device.st_rdev)))
            return true;
        if (std::chrono::steady_clock::now() > end) return false;
    }
    return false;
}

std::shared_ptr<TtyCalls> SystemTtyCalls() {
    static const auto calls = std::make_shared<TtyCalls>();
    return calls;
}

}  // namespace bw
