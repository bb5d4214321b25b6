#include "app/terminal_ending.h"

#include <csignal>
#include <string>

#include "window/main_form.h"

namespace bw {
namespace {

// The signal as the operator knows it. Windows' C run-time has neither SIGHUP nor SIGQUIT:
// the Linux numbers stand for them (the simulator hands them on as a scenario names them).
std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "Strg+C";
        case SIGTERM:
            return "SIGTERM";
        case 1:
            return "SIGHUP";
        case 3:
            return "SIGQUIT";
        default:
            return "Signal " + std::to_string(signal);
    }
}

}  // namespace

int EndTerminalRun(int program_code, bool failure_shown, int signal, std::ostream& err) {
    // A program that took the signal as its normal end (a watching bench between runs) has
    // given its own verdict instead of the signal's code.
    if (signal == 0 || program_code != kExitBySignal + signal)
        return failure_shown ? kExitFailureShown : program_code;
    return EndBySignal(signal, err);
}

int EndBySignal(int signal, std::ostream& err) {
    if (MainForm && MainForm->serial_port) MainForm->serial_port->SetActive(false);
    err << "brennwerk: " << SignalName(signal)
        << ": Lauf abgebrochen; der Port ist geschlossen, DTR und RTS sind aus.\n"
        << std::flush;
    return kExitBySignal + signal;
}

}  // namespace bw
