#include <limits.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "linux_services.h"

namespace bw {
namespace {

constexpr int kHighestNice = -20;

// The full path of the running executable, as Windows gives it in argument 0; the argument
// as given when the system cannot tell.
std::string ExecutableFullPath(const std::string& argv0) {
    if (argv0.empty()) return argv0;
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return argv0;
    return std::string(buffer, static_cast<std::size_t>(n));
}

class LinuxProcess : public ProcessControl {
  public:
    explicit LinuxProcess(std::string argv0) : path_(ExecutableFullPath(argv0)) {}

    std::string ExecutablePath() const override { return path_; }

    std::string HostName() const override {
        char name[HOST_NAME_MAX + 1] = {};
        if (gethostname(name, sizeof name - 1) != 0) return "";
        return name;
    }

    std::int64_t UtcNowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }

    // The nearest thing to a real-time priority class: round-robin scheduling at the lowest
    // real-time level if permitted, and the lowest nice value permitted. Never fails.
    void RaisePriority() override {
        if (raised_) return;
        raised_ = true;
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, 0);
        saved_nice_ = errno == 0 ? nice : 0;
        for (int n = kHighestNice; n < saved_nice_; ++n)
            if (setpriority(PRIO_PROCESS, 0, n) == 0) break;
        saved_policy_ = sched_getscheduler(0);
        sched_getparam(0, &saved_param_);
        sched_param rt{};
        rt.sched_priority = sched_get_priority_min(SCHED_RR);
        realtime_ = saved_policy_ >= 0 && sched_setscheduler(0, SCHED_RR, &rt) == 0;
    }

    void RestorePriority() override {
        if (!raised_) return;
        raised_ = false;
        if (realtime_) sched_setscheduler(0, saved_policy_, &saved_param_);
        realtime_ = false;
        setpriority(PRIO_PROCESS, 0, saved_nice_);
    }

  private:
    std::string path_;
    bool raised_ = false;
    bool realtime_ = false;
    int saved_nice_ = 0;
    int saved_policy_ = SCHED_OTHER;
    sched_param saved_param_{};
};

}  // namespace

std::unique_ptr<ProcessControl> MakeLinuxProcess(std::string argv0) {
    return std::make_unique<LinuxProcess>(std::move(argv0));
}

}  // namespace bw
