#include <windows.h>

#include <atomic>
#include <thread>

#include "trace/stop_request.h"
#include "window/program_state.h"

namespace bw {
namespace {

// The exit code of a process stopped this way: that of a SIGTERM on Linux.
constexpr UINT kStoppedExitCode = 143;

void AppendLine(const std::string& path, const char* line, int n) {
    HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (n > 0) WriteFile(h, line, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(h);
}

// Looks for the request file every 50 ms on a thread of its own; the program's thread is
// never touched, so the state read is the one the program is in at that moment.
class FileWatch : public StopRequestWatch {
  public:
    FileWatch(const Clock& clock, const std::string& log_path)
        : clock_(clock), log_path_(log_path), request_(log_path + ".stop") {
        DeleteFileA(request_.c_str());
        thread_ = std::thread([this] { Run(); });
    }
    ~FileWatch() override {
        done_ = true;
        thread_.join();
    }

  private:
    void Run() {
        while (!done_) {
            if (GetFileAttributesA(request_.c_str()) != INVALID_FILE_ATTRIBUTES) Stop();
            Sleep(50);
        }
    }
    void Stop() {
        char line[128];
        const int n = FormatStoppedLine(line, sizeof line, clock_.Now(), ProgramStateName());
        AppendLine(log_path_, line, n);
        TerminateProcess(GetCurrentProcess(), kStoppedExitCode);
    }

    const Clock& clock_;
    std::string log_path_;
    std::string request_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<StopRequestWatch> WatchForStopRequest(const Clock& clock,
                                                      const std::string& log_path) {
    return std::make_unique<FileWatch>(clock, log_path);
}

}  // namespace bw
