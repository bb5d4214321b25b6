#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "trace/stop_request.h"
#include "window/program_state.h"

namespace bw {
namespace {

// Read by the SIGTERM handler: where to append the line and the clock the log runs on.
const char* g_stop_path = nullptr;
const Clock* g_stop_clock = nullptr;

// Writes the line with nothing but async-signal-safe calls, then ends as SIGTERM would have.
void OnTerminate(int signal_number) {
    if (g_stop_path && g_stop_clock) {
        char line[128];
        const int n = FormatStoppedLine(line, sizeof line, g_stop_clock->Now(), ProgramStateName());
        const int fd =
            ::open(g_stop_path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0 && n > 0) {
            const ssize_t written = ::write(fd, line, static_cast<std::size_t>(n));
            (void)written;
        }
        if (fd >= 0) ::close(fd);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

class SignalWatch : public StopRequestWatch {
  public:
    SignalWatch(const Clock& clock, const std::string& path) : path_(path) {
        g_stop_clock = &clock;
        g_stop_path = path_.c_str();
        previous_ = std::signal(SIGTERM, OnTerminate);
    }
    ~SignalWatch() override {
        std::signal(SIGTERM, previous_ == SIG_ERR ? SIG_DFL : previous_);
        g_stop_path = nullptr;
        g_stop_clock = nullptr;
    }

  private:
    std::string path_;
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace

std::unique_ptr<StopRequestWatch> WatchForStopRequest(const Clock& clock,
                                                      const std::string& log_path) {
    return std::make_unique<SignalWatch>(clock, log_path);
}

}  // namespace bw
