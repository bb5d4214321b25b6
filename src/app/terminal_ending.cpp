#include "app/terminal_ending.h"

#include <csignal>

#include "window/main_form.h"

namespace bw {

int EndTerminalRun(int program_code, bool failure_shown, int signal, std::ostream& err) {
    if (signal == 0) return failure_shown ? kExitFailureShown : program_code;
    if (MainForm && MainForm->ComPort) MainForm->ComPort->SetActive(false);
    err << "brennwerk: " << (signal == SIGINT ? "Strg+C" : "SIGTERM")
        << ": Lauf abgebrochen; der Port ist geschlossen, DTR und RTS sind aus.\n"
        << std::flush;
    return kExitBySignal + signal;
}

}  // namespace bw
