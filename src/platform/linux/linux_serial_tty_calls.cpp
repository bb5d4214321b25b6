// The tty calls, made to the system.

#include "platform/linux/linux_serial_tty_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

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

// Whether one of the process's descriptors leads to `device`. The descriptors' links name
// the file opened (symbolic links resolved) and are read without touching the file.
bool ProcessHasOpen(const std::string& pid, const std::string& device) {
    Dir fds(opendir(("/proc/" + pid + "/fd").c_str()));
    if (!fds) return false;  // ended meanwhile, or another user's
    char target[PATH_MAX];
    while (const dirent* e = readdir(fds.get())) {
        const ssize_t n = readlinkat(dirfd(fds.get()), e->d_name, target, sizeof target - 1);
        if (n > 0 && device.compare(0, std::string::npos, target, n) == 0) return true;
    }
    return false;
}

}  // namespace

bool TtyCalls::OpenedByOtherProcess(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return false;
    Dir proc(opendir("/proc"));
    if (!proc) return false;
    const std::string self = std::to_string(getpid());
    while (const dirent* e = readdir(proc.get())) {
        if (AllDigits(e->d_name) && e->d_name != self && ProcessHasOpen(e->d_name, resolved))
            return true;
    }
    return false;
}

std::shared_ptr<TtyCalls> SystemTtyCalls() {
    static const auto calls = std::make_shared<TtyCalls>();
    return calls;
}

}  // namespace bw
