// Single keys from the controlling terminal on standard input: non-canonical, without echo,
// while listening; the terminal's own settings back when listening stops (and at the end).

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keyboard.h"

namespace bw {
namespace {

class TerminalKeyboard : public Keyboard {
  public:
    ~TerminalKeyboard() override { Listen(false); }

    void Listen(bool on) override {
        if (on == listening_) return;
        if (on) {
            if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
            termios keys = saved_;
            keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
            keys.c_cc[VMIN] = 0;
            keys.c_cc[VTIME] = 0;
            if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) return;
        } else {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        }
        listening_ = on;
    }

    std::optional<char> TakeKey() override {
        if (!listening_) return std::nullopt;
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (::poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) return std::nullopt;
        char key = 0;
        if (::read(STDIN_FILENO, &key, 1) != 1) return std::nullopt;
        return key == '\r' ? '\n' : key;
    }

  private:
    termios saved_{};
    bool listening_ = false;
};

// Only the terminal's foreground process group reads from it; a background job would stop.
bool ForegroundTerminal() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1 &&
           ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

}  // namespace

std::unique_ptr<Keyboard> MakeTerminalKeyboard() {
    if (!ForegroundTerminal()) return nullptr;
    return std::make_unique<TerminalKeyboard>();
}

}  // namespace bw
