/*
 * Writes the program's event log to a file: once the file is opened and checked, a trace writes a
 * line tying log time to the monotonic clock, then hooks the event log and the control-centre and
 * dialog-ready writers, all on one stream, into the observers, and starts the stop-request watch
 * last. A stop detaches them before writing its line, so that line ends the log.
 */
#include "trace/program_trace.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "eventlog/event_log.h"
#include "platform/escaped_text.h"
#include "platform/observer.h"
#include "trace/control_centres.h"
#include "trace/dialog_ready.h"
#include "trace/stop_request.h"
#include "trace/trace_file.h"
#include "window/program_state.h"

namespace bw {
namespace {

class FileTrace : public ProgramTrace {
  public:
    // Members initialise in declaration order, so owned_file_ is set before file_ binds to it, and
    // log_, centres_ and ready_ then take that stream.
    FileTrace(const Clock& clock, std::string path, std::unique_ptr<std::ostream> file)
        : path_(std::move(path)),
          owned_file_(std::move(file)),
          file_(*owned_file_),
          log_(clock, &file_),
          centres_(file_, log_),
          ready_(file_, log_),
          clock_(clock) {}

    void Attach(const Clock& clock) {
        // The first line ties the log's time to the system's monotonic clock, which every
        // other process of the machine reads too (a converter emulator's timing, a test bench).
        const double monotonic_ms = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count();
        char line[128];
        // The clock's reading is subtracted to give the monotonic time of log time 0: monotonic
        // 5000.000 with Now() at 120 writes 4880.000.
        std::snprintf(line, sizeof line, "{\"t\":0,\"ev\":\"trace\",\"monotonic_ms\":%.3f}\n",
                      monotonic_ms - clock.Now());
        file_ << line << std::flush;
        // The observers are added only after the first line is flushed, so no event line can come
        // before it.
        Observers::Add(&log_);
        Observers::Add(&centres_);
        Observers::Add(&ready_);
        stop_ = WatchForStopRequest(clock, path_);
    }

    ~FileTrace() override {
        // The watch is ended before the writers leave the observers.
        stop_.reset();
        Observers::Remove(&ready_);
        Observers::Remove(&centres_);
        Observers::Remove(&log_);
    }

    void Returned(int code) override {
        // Nothing is logged after a stop, and an exit the log already holds is not written twice.
        if (!stopped_ && !log_.ExitCode()) log_.OnExit(code);
    }

    void Stopped() override {
        if (stopped_) return;
        stopped_ = true;
        Observers::Remove(&ready_);
        Observers::Remove(&centres_);
        Observers::Remove(&log_);
        char line[128];
        const int n = FormatStoppedLine(line, sizeof line, clock_.Now(), ProgramStateName());
        if (n > 0) file_ << line << std::flush;
    }

  private:
    std::string path_;
    std::unique_ptr<std::ostream> owned_file_;
    std::ostream& file_;
    EventLog log_;
    ControlCentres centres_;
    DialogReady ready_;
    std::unique_ptr<StopRequestWatch> stop_;
    const Clock& clock_;
    bool stopped_ = false;
};

}  // namespace

// Returns snprintf's count: the full line's length even when it was cut to fit `size`, negative on
// error.
int FormatStoppedLine(char* line, std::size_t size, double t, const char* state) {
    return std::snprintf(line, size, "{\"t\":%.3f,\"ev\":\"stopped\",\"state\":\"%s\"}\n", t,
                         state);
}

std::unique_ptr<ProgramTrace> ProgramTrace::ToFile(const Clock& clock, const std::string& path) {
    std::string why;
    std::unique_ptr<std::ostream> file = OpenTraceFile(path, why);
    if (!file) {
        std::cerr << "brennwerk: " << kVariable << " \"" << EscapeControls(path)
                  << "\" kann nicht geschrieben werden" << (why.empty() ? "" : ": ") << why
                  << ".\n";
        return nullptr;
    }
    auto trace = std::make_unique<FileTrace>(clock, path, std::move(file));
    trace->Attach(clock);
    return trace;
}

std::unique_ptr<ProgramTrace> ProgramTrace::FromEnvironment(const Clock& clock) {
    const char* path = std::getenv(kVariable);
    if (!path || !*path) return nullptr;
    return ToFile(clock, path);
}

}  // namespace bw
