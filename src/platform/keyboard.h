#pragma once
// The keyboard of the terminal the program was started on: single keys, taken without waiting
// and without echo while the program listens (the terminal is put back as it was when it stops
// listening). Ctrl-C stays a signal.

#include <memory>
#include <optional>

namespace bw {

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    virtual void Listen(bool on) = 0;
    // The next key pressed while listening, if any ('\n' for Enter).
    virtual std::optional<char> TakeKey() = 0;
};

// None when standard input or standard output is no terminal (a pipe, a script, a service), or
// the system's console takes no single keys here.
std::unique_ptr<Keyboard> MakeTerminalKeyboard();

}  // namespace bw
