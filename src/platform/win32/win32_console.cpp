// The console of brennwerk-cli.exe: its output set to UTF-8 and to the VT sequences that
// redraw the progress bar in place, and Ctrl-C, Ctrl-Break and the console's closing taken
// like SIGINT and SIGTERM on Linux.

#include <atomic>
#include <csignal>
#include <mutex>

#include "win32_api.h"
#include "win32_backend.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace bw {
namespace {

class Win32ConsoleOutput : public ConsoleOutputMode {
  public:
    Win32ConsoleOutput() : out_(GetStdHandle(STD_OUTPUT_HANDLE)) {
        code_page_ = GetConsoleOutputCP();  // 0: the process has no console
        if (code_page_ != 0) SetConsoleOutputCP(CP_UTF8);
        // Only where standard output is the console itself (not a file, a pipe or NUL).
        has_mode_ = GetConsoleMode(out_, &mode_) != 0;
        if (has_mode_)
            SetConsoleMode(out_,
                           mode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    ~Win32ConsoleOutput() override {
        if (has_mode_) SetConsoleMode(out_, mode_);
        if (code_page_ != 0) SetConsoleOutputCP(code_page_);
    }
    Win32ConsoleOutput(const Win32ConsoleOutput&) = delete;
    Win32ConsoleOutput& operator=(const Win32ConsoleOutput&) = delete;

  private:
    HANDLE out_;
    UINT code_page_ = 0;
    DWORD mode_ = 0;
    bool has_mode_ = false;
};

// The system calls the handler on a thread of its own for each event. Returning from it for
// a closing, logoff or shutdown ends the process at once, so that handler keeps its thread
// until the program has closed the port and ends the process itself (the system waits about
// five seconds for that).
class ConsoleControlWatch : public InterruptWatch {
  public:
    explicit ConsoleControlWatch(std::function<void(int)> interrupted)
        : interrupted_(std::move(interrupted)) {
        current_ = this;
        SetConsoleCtrlHandler(&OnControl, TRUE);
    }
    ~ConsoleControlWatch() override {
        SetConsoleCtrlHandler(&OnControl, FALSE);
        std::lock_guard lock(mutex_);  // a handler still at work ends first
        current_ = nullptr;
    }
    ConsoleControlWatch(const ConsoleControlWatch&) = delete;
    ConsoleControlWatch& operator=(const ConsoleControlWatch&) = delete;

    int Signal() const override { return signal_; }

  private:
    static BOOL WINAPI OnControl(DWORD event) {
        const bool key = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
        {
            std::lock_guard lock(mutex_);
            ConsoleControlWatch* self = current_;
            if (self == nullptr) return FALSE;
            if (self->signal_ == 0) {
                self->signal_ = key ? SIGINT : SIGTERM;
                self->interrupted_(self->signal_);
            } else if (key) {
                // Asked again while the port is being closed: the system's own handler ends
                // the process now. The driver drops DTR and RTS when it closes the handle.
                return FALSE;
            }
        }
        if (!key) Sleep(INFINITE);
        return TRUE;
    }

    static inline std::mutex mutex_;
    static inline ConsoleControlWatch* current_ = nullptr;
    std::function<void(int)> interrupted_;
    std::atomic<int> signal_{0};
};

}  // namespace

std::unique_ptr<ConsoleOutputMode> SetWin32ConsoleOutputMode() {
    return std::make_unique<Win32ConsoleOutput>();
}

std::unique_ptr<InterruptWatch> WatchWin32ConsoleControl(
    std::function<void(int signal)> interrupted) {
    return std::make_unique<ConsoleControlWatch>(std::move(interrupted));
}

}  // namespace bw
