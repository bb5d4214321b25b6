#include "trace/program_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/main_form.h"
#include "platform/application.h"
#include "platform/observer.h"
#include "sim/event_log.h"

namespace bw {
namespace {

// Read by the SIGTERM handler: where to append the line that says in which state the
// program was stopped, and the clock the log runs on.
const char* g_stop_path = nullptr;
const Clock* g_stop_clock = nullptr;

// A program stopped from outside (the rig at its "until") leaves one more line, written with
// nothing but async-signal-safe calls, then ends as SIGTERM would have ended it.
void OnTerminate(int signal_number) {
    if (g_stop_path && g_stop_clock) {
        char line[128];
        int n =
            std::snprintf(line, sizeof line, "{\"t\":%.3f,\"ev\":\"stopped\",\"state\":\"%s\"}\n",
                          g_stop_clock->Now(), ProgramStateName());
        int fd = ::open(g_stop_path, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0 && n > 0) {
            ssize_t written = ::write(fd, line, static_cast<std::size_t>(n));
            (void)written;
        }
        if (fd >= 0) ::close(fd);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

class FileTrace : public ProgramTrace {
  public:
    FileTrace(const Clock& clock, std::string path)
        : path_(std::move(path)),
          file_(path_, std::ios::binary | std::ios::trunc),
          log_(clock, &file_) {}

    bool Good() const { return file_.good(); }

    void Attach(const Clock& clock) {
        // The first line ties the log's time to the system's monotonic clock, which every
        // other process of the machine reads too (a converter emulator's timing, a test bench).
        const double monotonic_ms = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count();
        char line[128];
        std::snprintf(line, sizeof line, "{\"t\":0,\"ev\":\"trace\",\"monotonic_ms\":%.3f}\n",
                      monotonic_ms - clock.Now());
        file_ << line << std::flush;
        Observers::Add(&log_);
        g_stop_clock = &clock;
        g_stop_path = path_.c_str();
        previous_ = std::signal(SIGTERM, OnTerminate);
    }

    ~FileTrace() override {
        std::signal(SIGTERM, previous_ == SIG_ERR ? SIG_DFL : previous_);
        g_stop_path = nullptr;
        g_stop_clock = nullptr;
        Observers::Remove(&log_);
    }

    void Returned(int code) override {
        if (!log_.ExitCode()) log_.OnExit(code);
    }

  private:
    std::string path_;
    std::ofstream file_;
    sim::EventLog log_;
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace

const char* ProgramStateName() {
    if (Application && Application->HandlerDepth() > 0) return "running";
    if (MainForm && MainForm->SuchenButton && MainForm->SuchenButton->Enabled()) return "idle";
    return "stalled";
}

std::unique_ptr<ProgramTrace> ProgramTrace::ToFile(const Clock& clock, const std::string& path) {
    auto trace = std::make_unique<FileTrace>(clock, path);
    if (!trace->Good()) {
        std::cerr << "brennwerk: " << kVariable << ": cannot write " << path << '\n';
        return nullptr;
    }
    trace->Attach(clock);
    return trace;
}

std::unique_ptr<ProgramTrace> ProgramTrace::FromEnvironment(const Clock& clock) {
    const char* path = std::getenv(kVariable);
    if (!path || !*path) return nullptr;
    return ToFile(clock, path);
}

}  // namespace bw
