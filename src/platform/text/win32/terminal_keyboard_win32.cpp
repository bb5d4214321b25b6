// The Windows console's keys are not read here: a bench in brennwerk-cli.exe ends with its
// round, as into a pipe; a next round is a new call.

#include "platform/keyboard.h"

namespace bw {

std::unique_ptr<Keyboard> MakeTerminalKeyboard() {
    return nullptr;
}

}  // namespace bw
