// The tty calls, made to the system.

#include "platform/linux/linux_serial_tty_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

std::shared_ptr<TtyCalls> SystemTtyCalls() {
    static const auto calls = std::make_shared<TtyCalls>();
    return calls;
}

}  // namespace bw
