// A drain that gives up. tcdrain() on a stalled converter never returns, so it is cut short
// by a timer signal aimed at the calling thread alone; the signal's handler does nothing, its
// arrival is all that ends the wait.

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/linux_serial_tty_calls.h"

namespace bw {
namespace {

void Ignore(int /*signal*/) {}

// Installed once, without SA_RESTART: the interrupted ioctl returns EINTR.
int WakeSignal() {
    static const int number = [] {
        const int n = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = Ignore;
        sigemptyset(&action.sa_mask);
        sigaction(n, &action, nullptr);
        return n;
    }();
    return number;
}

timespec Millis(int ms) {
    return {ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
}

}  // namespace

bool TtyCalls::DrainWithin(int fd, int ms) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = WakeSignal();
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return false;
    // Repeated every millisecond after the first: a signal that came before the call began
    // waiting is followed by another that ends the wait.
    const itimerspec when{Millis(1), Millis(ms)};
    timer_settime(timer, 0, &when, nullptr);
    const int result = ioctl(fd, TCSBRK, 1);  // tcdrain()
    const int error = errno;
    timer_delete(timer);
    errno = error;
    return result == 0;
}

}  // namespace bw
