#include "platform/linux/linux_interrupts.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

namespace bw {
namespace {

constexpr long kPollNs = 100'000'000;  // how soon the watch notices that it is to stop

sigset_t Interrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, number);
    return set;
}

class SignalThread : public InterruptWatch {
  public:
    explicit SignalThread(std::function<void(int)> interrupted)
        : interrupted_(std::move(interrupted)) {
        const sigset_t set = Interrupts();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
        previous_pipe_ = signal(SIGPIPE, SIG_IGN);
        thread_ = std::thread([this] { Watch(); });
    }

    ~SignalThread() override {
        stop_ = true;
        thread_.join();
        signal(SIGPIPE, previous_pipe_ == SIG_ERR ? SIG_DFL : previous_pipe_);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

    int Signal() const override { return signal_; }

  private:
    void Watch() {
        const sigset_t set = Interrupts();
        const timespec poll{0, kPollNs};
        while (!stop_) {
            const int number = sigtimedwait(&set, nullptr, &poll);
            if (number < 0) continue;  // EAGAIN: nothing came; EINTR
            if (signal_ != 0) {
                // Asked again while the port is being closed: end now. The kernel still
                // drops DTR and RTS when it closes the tty (HUPCL).
                signal(number, SIG_DFL);
                pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
                raise(number);
                continue;
            }
            signal_ = number;
            interrupted_(number);
        }
    }

    std::function<void(int)> interrupted_;
    sigset_t previous_{};
    sighandler_t previous_pipe_ = SIG_DFL;
    std::atomic<bool> stop_{false};
    std::atomic<int> signal_{0};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<InterruptWatch> WatchInterrupts(std::function<void(int signal)> interrupted) {
    return std::make_unique<SignalThread>(std::move(interrupted));
}

}  // namespace bw
